#pragma once

// The two bars patterns as their description gives them, typed here apart
// from the module's tables so that the tests check those tables and the
// frames drawn from them against an independent copy. Every rectangle has its
// patch, its edge fractions, its pixel edges at 1920x1080 and at 720x486 (the
// fractions times the frame size, truncated), and its colour in decimal; the
// flat colours have their RGB too, for the host's pictures of the frames.

#include <cstdint>
#include <span>
#include <string_view>

namespace videotest {

// Columns x0 to x1 - 1 of picture lines y0 to y1 - 1 (line 0 at the top).
struct PixelEdges {
    int32_t x0, y0, x1, y1;
};

// A flat colour, or the luma ramp from black to white (no colour of its own).
enum Fill { kFlat, kRamp };

struct BarsPatch {
    const char* patch;
    Fill fill;
    double left, top, right, bottom;
    PixelEdges hd;  // 1920x1080
    PixelEdges sd;  // 720x486
    int y, cb, cr, alpha;
};

// clang-format off
// Seven bars, castellations, then -I, 100% white, +Q, black and the PLUGE.
inline constexpr BarsPatch kPatches8Bit[] = {
    // patch                    fill   left    top     right   bottom  1920x1080                 720x486               Y    Cb   Cr   A
    {"75% white",               kFlat, 0.0,    0.0,    0.1428, 0.66,   {   0,    0,  274,  712}, {  0,   0, 102, 320}, 180, 128, 128, 255},
    {"75% yellow",              kFlat, 0.1428, 0.0,    0.2857, 0.66,   { 274,    0,  548,  712}, {102,   0, 205, 320}, 161,  44, 142, 255},
    {"75% cyan",                kFlat, 0.2857, 0.0,    0.4286, 0.66,   { 548,    0,  822,  712}, {205,   0, 308, 320}, 131, 156,  44, 255},
    {"75% green",               kFlat, 0.4286, 0.0,    0.5714, 0.66,   { 822,    0, 1097,  712}, {308,   0, 411, 320}, 112,  72,  58, 255},
    {"75% magenta",             kFlat, 0.5714, 0.0,    0.7143, 0.66,   {1097,    0, 1371,  712}, {411,   0, 514, 320},  84, 184, 198, 255},
    {"75% red",                 kFlat, 0.7143, 0.0,    0.8571, 0.66,   {1371,    0, 1645,  712}, {514,   0, 617, 320},  65, 100, 212, 255},
    {"75% blue",                kFlat, 0.8571, 0.0,    1.0,    0.66,   {1645,    0, 1920,  712}, {617,   0, 720, 320},  35, 212, 114, 255},
    {"75% blue",                kFlat, 0.0,    0.66,   0.1428, 0.75,   {   0,  712,  274,  810}, {  0, 320, 102, 364},  35, 212, 114, 255},
    {"black",                   kFlat, 0.1428, 0.66,   0.2857, 0.75,   { 274,  712,  548,  810}, {102, 320, 205, 364},  16, 128, 128, 255},
    {"75% magenta",             kFlat, 0.2857, 0.66,   0.4286, 0.75,   { 548,  712,  822,  810}, {205, 320, 308, 364},  84, 184, 198, 255},
    {"black",                   kFlat, 0.4286, 0.66,   0.5714, 0.75,   { 822,  712, 1097,  810}, {308, 320, 411, 364},  16, 128, 128, 255},
    {"75% cyan",                kFlat, 0.5714, 0.66,   0.7143, 0.75,   {1097,  712, 1371,  810}, {411, 320, 514, 364}, 131, 156,  44, 255},
    {"black",                   kFlat, 0.7143, 0.66,   0.8571, 0.75,   {1371,  712, 1645,  810}, {514, 320, 617, 364},  16, 128, 128, 255},
    {"75% white",               kFlat, 0.8571, 0.66,   1.0,    0.75,   {1645,  712, 1920,  810}, {617, 320, 720, 364}, 180, 128, 128, 255},
    {"-I",                      kFlat, 0.0,    0.75,   0.1786, 1.0,    {   0,  810,  342, 1080}, {  0, 364, 128, 486},  58, 156,  97, 255},
    {"100% white",              kFlat, 0.1786, 0.75,   0.3571, 1.0,    { 342,  810,  685, 1080}, {128, 364, 257, 486}, 235, 128, 128, 255},
    {"+Q",                      kFlat, 0.3571, 0.75,   0.5358, 1.0,    { 685,  810, 1028, 1080}, {257, 364, 385, 486},  44, 171, 148, 255},
    {"black",                   kFlat, 0.5358, 0.75,   0.7144, 1.0,    {1028,  810, 1371, 1080}, {385, 364, 514, 486},  16, 128, 128, 255},
    {"below black (about -4%)", kFlat, 0.7144, 0.75,   0.7626, 1.0,    {1371,  810, 1464, 1080}, {514, 364, 549, 486},   7, 128, 128, 255},
    {"black",                   kFlat, 0.7626, 0.75,   0.8095, 1.0,    {1464,  810, 1554, 1080}, {549, 364, 582, 486},  16, 128, 128, 255},
    {"above black (about +4%)", kFlat, 0.8095, 0.75,   0.8571, 1.0,    {1554,  810, 1645, 1080}, {582, 364, 617, 486},  25, 128, 128, 255},
    {"black",                   kFlat, 0.8571, 0.75,   1.0,    1.0,    {1645,  810, 1920, 1080}, {617, 364, 720, 486},  16, 128, 128, 255},
};

// The HD multi-format bars with grey side panels and a luma ramp.
inline constexpr BarsPatch kPatchesFloat[] = {
    // patch                    fill   left    top     right   bottom  1920x1080                 720x486               Y    Cb   Cr   A
    {"40% grey",                kFlat, 0.0,    0.0,    0.125,  0.5833, {   0,    0,  240,  629}, {  0,   0,  90, 283}, 104, 128, 128, 255},
    {"75% white",               kFlat, 0.125,  0.0,    0.2318, 0.5833, { 240,    0,  445,  629}, { 90,   0, 166, 283}, 180, 128, 128, 255},
    {"75% yellow",              kFlat, 0.2318, 0.0,    0.3391, 0.5833, { 445,    0,  651,  629}, {166,   0, 244, 283}, 161,  44, 142, 255},
    {"75% cyan",                kFlat, 0.3391, 0.0,    0.4464, 0.5833, { 651,    0,  857,  629}, {244,   0, 321, 283}, 131, 156,  44, 255},
    {"75% green",               kFlat, 0.4464, 0.0,    0.5536, 0.5833, { 857,    0, 1062,  629}, {321,   0, 398, 283}, 112,  72,  58, 255},
    {"75% magenta",             kFlat, 0.5536, 0.0,    0.6609, 0.5833, {1062,    0, 1268,  629}, {398,   0, 475, 283},  84, 184, 198, 255},
    {"75% red",                 kFlat, 0.6609, 0.0,    0.7682, 0.5833, {1268,    0, 1474,  629}, {475,   0, 553, 283},  65, 100, 212, 255},
    {"75% blue",                kFlat, 0.7682, 0.0,    0.875,  0.5833, {1474,    0, 1680,  629}, {553,   0, 630, 283},  35, 212, 114, 255},
    {"40% grey",                kFlat, 0.875,  0.0,    1.0,    0.5833, {1680,    0, 1920,  629}, {630,   0, 720, 283}, 104, 128, 128, 255},
    {"100% cyan",               kFlat, 0.0,    0.5833, 0.125,  0.6667, {   0,  629,  240,  720}, {  0, 283,  90, 324}, 169, 166,  16, 255},
    {"-I",                      kFlat, 0.125,  0.5833, 0.2318, 0.6667, { 240,  629,  445,  720}, { 90, 283, 166, 324},  58, 156,  98, 255},
    {"75% white",               kFlat, 0.2318, 0.5833, 0.875,  0.6667, { 445,  629, 1680,  720}, {166, 283, 630, 324}, 180, 128, 128, 255},
    {"100% blue",               kFlat, 0.875,  0.5833, 1.0,    0.6667, {1680,  629, 1920,  720}, {630, 283, 720, 324},  41, 240, 110, 255},
    {"100% yellow",             kFlat, 0.0,    0.6667, 0.125,  0.75,   {   0,  720,  240,  810}, {  0, 324,  90, 364}, 210,  16, 146, 255},
    {"+Q",                      kFlat, 0.125,  0.6667, 0.2318, 0.75,   { 240,  720,  445,  810}, { 90, 324, 166, 364},  44, 171, 148, 255},
    {"luma ramp",               kRamp, 0.2318, 0.6667, 0.7677, 0.75,   { 445,  720, 1473,  810}, {166, 324, 552, 364},   0,   0,   0,   0},
    {"100% white",              kFlat, 0.7677, 0.6667, 0.875,  0.75,   {1473,  720, 1680,  810}, {552, 324, 630, 364}, 235, 128, 128, 255},
    {"100% red",                kFlat, 0.875,  0.6667, 1.0,    0.75,   {1680,  720, 1920,  810}, {630, 324, 720, 364},  82,  90, 240, 255},
    {"15% grey",                kFlat, 0.0,    0.75,   0.125,  1.0,    {   0,  810,  240, 1080}, {  0, 364,  90, 486},  49, 128, 128, 255},
    {"black",                   kFlat, 0.125,  0.75,   0.2859, 1.0,    { 240,  810,  548, 1080}, { 90, 364, 205, 486},  16, 128, 128, 255},
    {"100% white",              kFlat, 0.2859, 0.75,   0.5,    1.0,    { 548,  810,  960, 1080}, {205, 364, 360, 486}, 235, 128, 128, 255},
    {"black",                   kFlat, 0.5,    0.75,   0.5891, 1.0,    { 960,  810, 1131, 1080}, {360, 364, 424, 486},  16, 128, 128, 255},
    {"below black (about -2%)", kFlat, 0.5891, 0.75,   0.625,  1.0,    {1131,  810, 1200, 1080}, {424, 364, 450, 486},  12, 128, 128, 255},
    {"black",                   kFlat, 0.625,  0.75,   0.6604, 1.0,    {1200,  810, 1267, 1080}, {450, 364, 475, 486},  16, 128, 128, 255},
    {"above black (about +2%)", kFlat, 0.6604, 0.75,   0.6964, 1.0,    {1267,  810, 1337, 1080}, {475, 364, 501, 486},  20, 128, 128, 255},
    {"black",                   kFlat, 0.6964, 0.75,   0.7318, 1.0,    {1337,  810, 1405, 1080}, {501, 364, 526, 486},  16, 128, 128, 255},
    {"above black (about +4%)", kFlat, 0.7318, 0.75,   0.7677, 1.0,    {1405,  810, 1473, 1080}, {526, 364, 552, 486},  25, 128, 128, 255},
    {"black",                   kFlat, 0.7677, 0.75,   0.875,  1.0,    {1473,  810, 1680, 1080}, {552, 364, 630, 486},  16, 128, 128, 255},
    {"15% grey",                kFlat, 0.875,  0.75,   1.0,    1.0,    {1680,  810, 1920, 1080}, {630, 364, 720, 486},  49, 128, 128, 255},
};

// The RGB of each flat colour the host's pictures are checked for, 8-bit full
// range: 75% bars at 191 (75% of 255) in their primaries and 0 elsewhere, 100%
// bars at 255, 40% grey at (104 - 16) / 219 of full scale. A converted code
// may lie a code or two off, the rounding of the 8-bit YCbCr codes.
struct PatchRgb {
    const char* patch;
    int r, g, b;
};

inline constexpr PatchRgb kPatchRgb[] = {
    {"75% white",   191, 191, 191},
    {"75% yellow",  191, 191,   0},
    {"75% cyan",      0, 191, 191},
    {"75% green",     0, 191,   0},
    {"75% magenta", 191,   0, 191},
    {"75% red",     191,   0,   0},
    {"75% blue",      0,   0, 191},
    {"black",         0,   0,   0},
    {"100% white",  255, 255, 255},
    {"40% grey",    103, 103, 103},
    {"100% cyan",     0, 255, 255},
    {"100% blue",     0,   0, 255},
    {"100% yellow", 255, 255,   0},
    {"100% red",    255,   0,   0},
};
// clang-format on

// The first patch of the pattern named `patch`, or none.
inline const BarsPatch* PatchNamed(std::span<const BarsPatch> patches, std::string_view patch) {
    for (const BarsPatch& candidate : patches) {
        if (candidate.patch == patch) return &candidate;
    }
    return nullptr;
}

// The patch of the pattern that holds the point at fractions x, y of the
// frame's width and height, or none.
inline const BarsPatch* PatchAt(std::span<const BarsPatch> patches, double x, double y) {
    for (const BarsPatch& patch : patches) {
        if (x >= patch.left && x < patch.right && y >= patch.top && y < patch.bottom) return &patch;
    }
    return nullptr;
}

// The RGB of the flat colour named `patch`, or none.
inline const PatchRgb* RgbOfPatch(std::string_view patch) {
    for (const PatchRgb& colour : kPatchRgb) {
        if (colour.patch == patch) return &colour;
    }
    return nullptr;
}

}  // namespace videotest
