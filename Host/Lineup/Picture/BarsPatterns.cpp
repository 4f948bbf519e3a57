#include "Lineup/Picture/BarsPatterns.h"

namespace barsandtone::lineup {
namespace {

constexpr Rgb Grey(double level) {
    return {level, level, level};
}

// A colour given as 8-bit BT.601 video-range codes.
constexpr Rgb Bt601Codes8(double y, double cb, double cr) {
    const double luma = (y - 16.0) / 219.0;
    const double pb = (cb - 128.0) / 224.0;
    const double pr = (cr - 128.0) / 224.0;
    const double r = luma + 1.402 * pr;
    const double b = luma + 1.772 * pb;
    return {r, (luma - 0.299 * r - 0.114 * b) / 0.587, b};
}

// A grey given as a 10-bit video-range luma code, as SMPTE RP 219 lists them.
constexpr Rgb Grey10(double y) {
    return Grey((y - 64.0) / 876.0);
}

constexpr Rgb kWhite75{0.75, 0.75, 0.75}, kYellow75{0.75, 0.75, 0.0}, kCyan75{0.0, 0.75, 0.75},
    kGreen75{0.0, 0.75, 0.0}, kMagenta75{0.75, 0.0, 0.75}, kRed75{0.75, 0.0, 0.0},
    kBlue75{0.0, 0.0, 0.75};
constexpr Rgb kBlack{}, kWhite{1.0, 1.0, 1.0}, kCyan{0.0, 1.0, 1.0}, kYellow{1.0, 1.0, 0.0},
    kBlue{0.0, 0.0, 1.0}, kRed{1.0, 0.0, 0.0};

constexpr PatchUse kProbe = PatchUse::kProbe;
constexpr PatchUse kUnchecked = PatchUse::kUnchecked;

// The module's HD bars as an outside reader (ffmpeg) sees them in a leader:
// RP 219's layout with a luma ramp from black to white, every colour drawn
// as 8-bit BT.601 codes (the leader recodes them for BT.709). The ramp is probed at four points: RP
// 219 leaves the ramp to the generator, so it tells the module's bars from others.
constexpr double kRampLeft = 0.2318, kRampRight = 0.7677;
constexpr double RampAt(double f) {
    return kRampLeft + f * (kRampRight - kRampLeft);
}
// clang-format off
constexpr BarsPatch kModuleHd[] = {
    {"40% grey",      0.0,    0.0,    0.125,  0.5833, Bt601Codes8(104, 128, 128)},
    {"75% white",     0.125,  0.0,    0.2318, 0.5833, Bt601Codes8(180, 128, 128)},
    {"75% yellow",    0.2318, 0.0,    0.3391, 0.5833, Bt601Codes8(161, 44, 142)},
    {"75% cyan",      0.3391, 0.0,    0.4464, 0.5833, Bt601Codes8(131, 156, 44)},
    {"75% green",     0.4464, 0.0,    0.5536, 0.5833, Bt601Codes8(112, 72, 58)},
    {"75% magenta",   0.5536, 0.0,    0.6609, 0.5833, Bt601Codes8(84, 184, 198)},
    {"75% red",       0.6609, 0.0,    0.7682, 0.5833, Bt601Codes8(65, 100, 212)},
    {"75% blue",      0.7682, 0.0,    0.875,  0.5833, Bt601Codes8(35, 212, 114)},
    {"40% grey",      0.875,  0.0,    1.0,    0.5833, Bt601Codes8(104, 128, 128)},
    {"100% cyan",     0.0,    0.5833, 0.125,  0.6667, Bt601Codes8(169, 166, 16)},
    {"-I",            0.125,  0.5833, 0.2318, 0.6667, Bt601Codes8(58, 156, 98)},
    {"75% white",     0.2318, 0.5833, 0.875,  0.6667, Bt601Codes8(180, 128, 128)},
    {"100% blue",     0.875,  0.5833, 1.0,    0.6667, Bt601Codes8(41, 240, 110)},
    {"100% yellow",   0.0,    0.6667, 0.125,  0.75,   Bt601Codes8(210, 16, 146)},
    {"+Q",            0.125,  0.6667, 0.2318, 0.75,   Bt601Codes8(44, 171, 148)},
    {"ramp 1/8",      RampAt(0.125) - 0.008, 0.6667, RampAt(0.125) + 0.008, 0.75, Grey(0.125), kProbe},
    {"ramp 3/8",      RampAt(0.375) - 0.008, 0.6667, RampAt(0.375) + 0.008, 0.75, Grey(0.375), kProbe},
    {"ramp 5/8",      RampAt(0.625) - 0.008, 0.6667, RampAt(0.625) + 0.008, 0.75, Grey(0.625), kProbe},
    {"ramp 7/8",      RampAt(0.875) - 0.008, 0.6667, RampAt(0.875) + 0.008, 0.75, Grey(0.875), kProbe},
    {"100% white",    0.7677, 0.6667, 0.875,  0.75,   kWhite},
    {"100% red",      0.875,  0.6667, 1.0,    0.75,   Bt601Codes8(82, 90, 240)},
    {"15% grey",      0.0,    0.75,   0.125,  1.0,    Bt601Codes8(49, 128, 128)},
    {"black",         0.125,  0.75,   0.2859, 1.0,    kBlack},
    {"100% white",    0.2859, 0.75,   0.5,    1.0,    kWhite},
    {"black",         0.5,    0.75,   0.5891, 1.0,    kBlack},
    {"-2% black",     0.5891, 0.75,   0.625,  1.0,    Bt601Codes8(12, 128, 128)},
    {"black",         0.625,  0.75,   0.6604, 1.0,    kBlack},
    {"+2% black",     0.6604, 0.75,   0.6964, 1.0,    Bt601Codes8(20, 128, 128)},
    {"black",         0.6964, 0.75,   0.7318, 1.0,    kBlack},
    {"+4% black",     0.7318, 0.75,   0.7677, 1.0,    Bt601Codes8(25, 128, 128)},
    {"black",         0.7677, 0.75,   0.875,  1.0,    kBlack},
    {"15% grey",      0.875,  0.75,   1.0,    1.0,    Bt601Codes8(49, 128, 128)},
};

// The module's SD bars as ffmpeg reads them from a leader, in the same 8-bit
// BT.601 codes: EG 1's layout,
// but the seven bars end at 0.66 of the height where EG 1's end at 2/3; the
// probe just above 2/3 tells them apart.
constexpr BarsPatch kModuleSd[] = {
    {"75% white",     0.0,    0.0,    0.1428, 0.66,   Bt601Codes8(180, 128, 128)},
    {"75% yellow",    0.1428, 0.0,    0.2857, 0.66,   Bt601Codes8(161, 44, 142)},
    {"75% cyan",      0.2857, 0.0,    0.4286, 0.66,   Bt601Codes8(131, 156, 44)},
    {"75% green",     0.4286, 0.0,    0.5714, 0.66,   Bt601Codes8(112, 72, 58)},
    {"75% magenta",   0.5714, 0.0,    0.7143, 0.66,   Bt601Codes8(84, 184, 198)},
    {"75% red",       0.7143, 0.0,    0.8571, 0.66,   Bt601Codes8(65, 100, 212)},
    {"75% blue",      0.8571, 0.0,    1.0,    0.66,   Bt601Codes8(35, 212, 114)},
    {"75% blue",      0.0,    0.66,   0.1428, 0.75,   Bt601Codes8(35, 212, 114)},
    {"black",         0.1428, 0.66,   0.2857, 0.75,   kBlack},
    {"75% magenta",   0.2857, 0.66,   0.4286, 0.75,   Bt601Codes8(84, 184, 198)},
    {"black",         0.4286, 0.66,   0.5714, 0.75,   kBlack},
    {"75% cyan",      0.5714, 0.66,   0.7143, 0.75,   Bt601Codes8(131, 156, 44)},
    {"black",         0.7143, 0.66,   0.8571, 0.75,   kBlack},
    {"75% white",     0.8571, 0.66,   1.0,    0.75,   Bt601Codes8(180, 128, 128)},
    {"below 2/3",     0.1785, 0.66,   0.25,   0.666,  kBlack, kProbe},
    {"-I",            0.0,    0.75,   0.1786, 1.0,    Bt601Codes8(58, 156, 97)},
    {"100% white",    0.1786, 0.75,   0.3571, 1.0,    kWhite},
    {"+Q",            0.3571, 0.75,   0.5358, 1.0,    Bt601Codes8(44, 171, 148)},
    {"black",         0.5358, 0.75,   0.7144, 1.0,    kBlack},
    {"-4% black",     0.7144, 0.75,   0.7626, 1.0,    Bt601Codes8(7, 128, 128)},
    {"black",         0.7626, 0.75,   0.8095, 1.0,    kBlack},
    {"+4% black",     0.8095, 0.75,   0.8571, 1.0,    Bt601Codes8(25, 128, 128)},
    {"black",         0.8571, 0.75,   1.0,    1.0,    kBlack},
};

// SMPTE RP 219 HD bars: side panels of 1/8 of the width, seven bars of
// c = 3/4 × 1/7 of it, rows of 7/12, 1/12, 1/12 and 3/12 of the height; its
// greys and PLUGE steps as its 10-bit codes. *2 (75% white, +I or -I) and *3
// (+Q or black) are the user's choice, and so is the ramp's span: they are
// reported, not held against a colour.
constexpr double kC = 0.75 / 7.0;
constexpr double Bar(double k) {
    return 0.125 + k * kC;
}
constexpr BarsPatch kRp219[] = {
    {"40% grey",      0.0,      0.0,        0.125,    7.0 / 12, Grey10(414)},
    {"75% white",     Bar(0),   0.0,        Bar(1),   7.0 / 12, kWhite75},
    {"75% yellow",    Bar(1),   0.0,        Bar(2),   7.0 / 12, kYellow75},
    {"75% cyan",      Bar(2),   0.0,        Bar(3),   7.0 / 12, kCyan75},
    {"75% green",     Bar(3),   0.0,        Bar(4),   7.0 / 12, kGreen75},
    {"75% magenta",   Bar(4),   0.0,        Bar(5),   7.0 / 12, kMagenta75},
    {"75% red",       Bar(5),   0.0,        Bar(6),   7.0 / 12, kRed75},
    {"75% blue",      Bar(6),   0.0,        Bar(7),   7.0 / 12, kBlue75},
    {"40% grey",      0.875,    0.0,        1.0,      7.0 / 12, Grey10(414)},
    {"100% cyan",     0.0,      7.0 / 12,   0.125,    8.0 / 12, kCyan},
    {"*2",            Bar(0),   7.0 / 12,   Bar(1),   8.0 / 12, kWhite75, kUnchecked},
    {"75% white",     Bar(1),   7.0 / 12,   0.875,    8.0 / 12, kWhite75},
    {"100% blue",     0.875,    7.0 / 12,   1.0,      8.0 / 12, kBlue},
    {"100% yellow",   0.0,      8.0 / 12,   0.125,    9.0 / 12, kYellow},
    {"*3",            Bar(0),   8.0 / 12,   Bar(1),   9.0 / 12, kBlack, kUnchecked},
    {"100% red",      0.875,    8.0 / 12,   1.0,      9.0 / 12, kRed},
    {"15% grey",      0.0,      0.75,       0.125,    1.0,      Grey10(195)},
    {"black",         Bar(0),   0.75,       Bar(1.5), 1.0,      kBlack},
    {"100% white",    Bar(1.5), 0.75,       Bar(3.5), 1.0,      kWhite},
    {"black",         Bar(3.5), 0.75,       Bar(4.0 + 1.0 / 3), 1.0, kBlack},
    {"-2% black",     Bar(4.0 + 1.0 / 3), 0.75, Bar(4.0 + 2.0 / 3), 1.0, Grey10(46)},
    {"black",         Bar(4.0 + 2.0 / 3), 0.75, Bar(5.0), 1.0,  kBlack},
    {"+2% black",     Bar(5.0), 0.75,       Bar(5.0 + 1.0 / 3), 1.0, Grey10(82)},
    {"black",         Bar(5.0 + 1.0 / 3), 0.75, Bar(5.0 + 2.0 / 3), 1.0, kBlack},
    {"+4% black",     Bar(5.0 + 2.0 / 3), 0.75, Bar(6.0), 1.0,  Grey10(99)},
    {"black",         Bar(6.0), 0.75,       0.875,    1.0,      kBlack},
    {"15% grey",      0.875,    0.75,       1.0,      1.0,      Grey10(195)},
};

// EIA/SMPTE EG 1 SD bars: seven bars of 1/7 of the width over 2/3 of the
// height, the reversed castellations to 3/4, then -I, white and +Q of 5/4 of
// a bar each, black, and the PLUGE's -4, 0 and +4 units of a third of a bar.
// Digital coding drops the 7.5-unit setup: black is code 16. -I and +Q are
// the BT.601 codes generators give them (within half a code).
constexpr double kBar = 1.0 / 7;
constexpr BarsPatch kEg1[] = {
    {"75% white",     0 * kBar,  0.0,      1 * kBar,  2.0 / 3, kWhite75},
    {"75% yellow",    1 * kBar,  0.0,      2 * kBar,  2.0 / 3, kYellow75},
    {"75% cyan",      2 * kBar,  0.0,      3 * kBar,  2.0 / 3, kCyan75},
    {"75% green",     3 * kBar,  0.0,      4 * kBar,  2.0 / 3, kGreen75},
    {"75% magenta",   4 * kBar,  0.0,      5 * kBar,  2.0 / 3, kMagenta75},
    {"75% red",       5 * kBar,  0.0,      6 * kBar,  2.0 / 3, kRed75},
    {"75% blue",      6 * kBar,  0.0,      7 * kBar,  2.0 / 3, kBlue75},
    {"75% blue",      0 * kBar,  2.0 / 3,  1 * kBar,  0.75,    kBlue75},
    {"black",         1 * kBar,  2.0 / 3,  2 * kBar,  0.75,    kBlack},
    {"75% magenta",   2 * kBar,  2.0 / 3,  3 * kBar,  0.75,    kMagenta75},
    {"black",         3 * kBar,  2.0 / 3,  4 * kBar,  0.75,    kBlack},
    {"75% cyan",      4 * kBar,  2.0 / 3,  5 * kBar,  0.75,    kCyan75},
    {"black",         5 * kBar,  2.0 / 3,  6 * kBar,  0.75,    kBlack},
    {"75% white",     6 * kBar,  2.0 / 3,  7 * kBar,  0.75,    kWhite75},
    {"below 2/3",     0.1785,    0.66,     0.25,      0.666,   kYellow75, kProbe},
    {"-I",            0.0,       0.75,     5.0 / 28,  1.0,     Bt601Codes8(57.5, 156, 97)},
    {"100% white",    5.0 / 28,  0.75,     10.0 / 28, 1.0,     kWhite},
    {"+Q",            10.0 / 28, 0.75,     15.0 / 28, 1.0,     Bt601Codes8(44, 171, 147.5)},
    {"black",         15.0 / 28, 0.75,     5 * kBar,  1.0,     kBlack},
    {"-4% black",     5 * kBar,  0.75,     16.0 / 21, 1.0,     Grey(-0.04)},
    {"black",         16.0 / 21, 0.75,     17.0 / 21, 1.0,     kBlack},
    {"+4% black",     17.0 / 21, 0.75,     6 * kBar,  1.0,     Grey(0.04)},
    {"black",         6 * kBar,  0.75,     1.0,       1.0,     kBlack},
};
// clang-format on

constexpr BarsPattern kPatterns[] = {
    {BarsPatternId::kModuleHd, "barsandtone-hd", "the module's HD bars with the ramp", kModuleHd},
    {BarsPatternId::kModuleSd, "barsandtone-sd", "the module's SD bars", kModuleSd},
    {BarsPatternId::kRp219, "smpte-rp219", "SMPTE RP 219 HD bars", kRp219},
    {BarsPatternId::kEg1, "smpte-eg1", "EIA/SMPTE EG 1 SD bars", kEg1},
};

}  // namespace

std::span<const BarsPattern> BarsPatterns() {
    return kPatterns;
}

}  // namespace barsandtone::lineup
