// The bars' pattern matcher and fault namer, on pictures painted from the
// patterns' layouts with codes from the published equations.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Lineup/Picture/BarsPatterns.h"
#include "Lineup/Picture/PictureAnalysis.h"

namespace {

using namespace barsandtone;
using namespace barsandtone::lineup;

// The codes of published tables: RP 219's 10-bit BT.709 75% and 100% bars,
// BT.601's 8-bit 75% bars (as EG 1 and ITU-R BT.801 list them).
struct PublishedCodes {
    // Components are fractions of white, and may lie below 0 or above 1.
    Rgb colour;
    YCbCrMatrix matrix;
    ColourRange range;
    int bits;
    // Kept as doubles because full range gives fractions: 75% grey at 8 bits is 0.75 * 255 =
    // 191.25.
    double y, cb, cr;
};

// clang-format off
const PublishedCodes kPublished[] = {
    {{0.75, 0.75, 0.0},  YCbCrMatrix::kBt709, ColourRange::kVideo, 10, 674, 176, 543},
    {{0.0, 0.75, 0.75},  YCbCrMatrix::kBt709, ColourRange::kVideo, 10, 581, 589, 176},
    {{0.75, 0.0, 0.75},  YCbCrMatrix::kBt709, ColourRange::kVideo, 10, 251, 771, 817},
    {{0.0, 1.0, 1.0},    YCbCrMatrix::kBt709, ColourRange::kVideo, 10, 754, 615, 64},
    {{1.0, 0.0, 0.0},    YCbCrMatrix::kBt709, ColourRange::kVideo, 10, 250, 409, 960},
    {{0.75, 0.75, 0.0},  YCbCrMatrix::kBt601, ColourRange::kVideo, 8,  162, 44,  142},
    {{0.0, 0.0, 0.75},   YCbCrMatrix::kBt601, ColourRange::kVideo, 8,  35,  212, 114},
    {{0.75, 0.75, 0.75}, YCbCrMatrix::kBt709, ColourRange::kFull,  8,  191.25, 128, 128},
    // Beyond what a picture may carry: held at 4 and 1019, 1 and 254.
    {{-0.1, -0.1, -0.1}, YCbCrMatrix::kBt709, ColourRange::kFull,  10, 4,   512, 512},
    {{0.0, 0.0, 1.0},    YCbCrMatrix::kBt601, ColourRange::kFull,  8,  29.07, 254, 107.3},
};
// clang-format on

TEST(ExpectedCodes, AreThePublishedOnes) {
    for (const PublishedCodes& p : kPublished) {
        const Codes c = ExpectedCodes(p.colour, p.matrix, p.range, p.bits);
        // The tables hold mostly whole codes, so an unrounded result may be half a code away: 75%
        // yellow comes to 673.56 against 674. The luma code is streamed as the row's label, since
        // rows have no name and no two share one.
        EXPECT_NEAR(c.y, p.y, 0.6) << p.y;
        EXPECT_NEAR(c.cb, p.cb, 0.6) << p.y;
        EXPECT_NEAR(c.cr, p.cr, 0.6) << p.y;
    }
}

// Hands back a reference into the BarsPatterns() entries. An unknown id throws, which ends the
// calling test as a failure instead of letting it go on with the wrong pattern.
const BarsPattern& Pattern(BarsPatternId id) {
    for (const BarsPattern& p : BarsPatterns()) {
        if (p.id == id) return p;
    }
    throw std::logic_error("no such pattern");
}

// A black picture with neutral chroma, the ground that Paint draws on. The shifts must be set
// before the chroma planes are sized, because ChromaWidth() and ChromaHeight() are asked of the
// picture itself.
CodePicture Blank(int width, int height, int bits, int shiftX, int shiftY) {
    CodePicture picture;
    picture.width = width;
    picture.height = height;
    picture.bits = bits;
    picture.chromaShiftX = shiftX;
    picture.chromaShiftY = shiftY;
    // Video-range black and mid chroma scaled to the depth: 16 and 128 at 8 bits, 64 and 512 at
    // 10. The shift needs a depth of at least 8.
    const double black = 16 << (bits - 8), mid = 128 << (bits - 8);
    picture.y.assign(static_cast<std::size_t>(width) * height, static_cast<uint16_t>(black));
    picture.cb.assign(static_cast<std::size_t>(picture.ChromaWidth()) * picture.ChromaHeight(),
                      static_cast<uint16_t>(mid));
    picture.cr = picture.cb;
    return picture;
}

// Each patch's whole rectangle filled with its colour coded this way,
// through `alter` (applied to luma, Cb, Cr codes) when given.
CodePicture Paint(const BarsPattern& pattern, int width, int height, YCbCrMatrix matrix,
                  ColourRange range = ColourRange::kVideo, int bits = 10,
                  const std::function<Codes(Codes)>& alter = {}, int shiftX = 1, int shiftY = 0) {
    CodePicture picture = Blank(width, height, bits, shiftX, shiftY);
    const double top = std::ldexp(1.0, bits) - 1;
    const auto code = [&](double v) {
        // Rounds to a whole code and holds it within the depth, 0 to 1023 at 10 bits, so that an
        // alteration that overshoots cannot wrap round in the unsigned type.
        return static_cast<uint16_t>(std::clamp(std::round(v), 0.0, top));
    };
    for (const BarsPatch& patch : pattern.patches) {
        Codes c = ExpectedCodes(patch.colour, matrix, range, bits);
        // The alteration sees the codes before rounding, so a gain of 0.9 is rounded once, when
        // stored. An empty function tests false and leaves the codes alone.
        if (alter) c = alter(c);
        // Patches that share an edge fraction round it to the same pixel, and the right and bottom
        // edges are exclusive, so neighbours meet without a gap or overlap: 0.25 of 1920 ends one
        // patch at 479 and starts the next at 480.
        const int x0 = static_cast<int>(std::lround(patch.left * width));
        const int x1 = static_cast<int>(std::lround(patch.right * width));
        const int y0 = static_cast<int>(std::lround(patch.top * height));
        const int y1 = static_cast<int>(std::lround(patch.bottom * height));
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                picture.y[static_cast<std::size_t>(y) * width + x] = code(c.y);
                // With a shift of 1, luma columns 6 and 7 both write chroma column 3. Where an
                // edge falls on an odd column, the patch painted later keeps the shared sample.
                const std::size_t at =
                    static_cast<std::size_t>(y >> shiftY) * picture.ChromaWidth() + (x >> shiftX);
                picture.cb[at] = code(c.cb);
                picture.cr[at] = code(c.cr);
            }
        }
    }
    return picture;
}

struct Raster {
    BarsPatternId pattern;
    int width, height;
    // Some rows pair a raster with the matrix not usual for its size, such as 3840x2160 with
    // BT.601, so recognition has to hold whichever matrix coded the bars.
    YCbCrMatrix matrix;
    // Paint gets a horizontal shift of 1 for each row, so 0 here means 4:2:2 and 1 means 4:2:0.
    int shiftY;
};

// clang-format off
const Raster kRasters[] = {
    {BarsPatternId::kModuleHd, 1920, 1080, YCbCrMatrix::kBt709, 0},
    {BarsPatternId::kModuleHd, 1280, 720,  YCbCrMatrix::kBt709, 1},
    {BarsPatternId::kModuleHd, 3840, 2160, YCbCrMatrix::kBt601, 0},
    {BarsPatternId::kRp219,    1920, 1080, YCbCrMatrix::kBt709, 1},
    {BarsPatternId::kRp219,    1280, 720,  YCbCrMatrix::kBt601, 0},
    {BarsPatternId::kModuleSd, 720,  486,  YCbCrMatrix::kBt601, 0},
    {BarsPatternId::kModuleSd, 720,  576,  YCbCrMatrix::kBt709, 1},
    {BarsPatternId::kModuleSd, 720,  480,  YCbCrMatrix::kBt601, 0},
    {BarsPatternId::kEg1,      720,  486,  YCbCrMatrix::kBt601, 1},
    {BarsPatternId::kEg1,      720,  576,  YCbCrMatrix::kBt601, 0},
};
// clang-format on

TEST(RecognisePattern, TellsEachPatternFromItsLookAlike) {
    for (const Raster& r : kRasters) {
        const BarsPattern& pattern = Pattern(r.pattern);
        const CodePicture picture =
            Paint(pattern, r.width, r.height, r.matrix, ColourRange::kVideo, 10, {}, 1, r.shiftY);
        const BarsPattern* found = RecognisePattern(picture);
        // This has to be an ASSERT, because the next check dereferences the pointer. It also ends
        // the test at the first raster that is not recognised.
        ASSERT_NE(found, nullptr) << pattern.name << " " << r.width << "x" << r.height;
        EXPECT_EQ(found->name, pattern.name) << r.width << "x" << r.height;
    }
}

TEST(RecognisePattern, FindsNoBarsInAFlatOrBlankPicture) {
    EXPECT_EQ(RecognisePattern(Blank(1920, 1080, 10, 1, 0)), nullptr);
    CodePicture grey = Blank(720, 486, 8, 1, 1);
    // About half way between 8-bit black and white (16 + 219 / 2 = 125.5), with chroma left
    // neutral by Blank.
    std::fill(grey.y.begin(), grey.y.end(), uint16_t{126});
    EXPECT_EQ(RecognisePattern(grey), nullptr);
    // Half the frame white, half black: a slate, no bars.
    CodePicture split = Blank(1920, 1080, 10, 1, 0);
    // Fills the upper 540 of 1080 rows with 10-bit white; the lower rows keep Blank's black.
    for (int y = 0; y < 540; ++y) std::fill_n(split.y.begin() + y * 1920, 1920, uint16_t{940});
    EXPECT_EQ(RecognisePattern(split), nullptr);
}

// What a chain does to the codes, and the faults it must be named as.
struct Alteration {
    // Doubles as the test's name once other characters become underscores, so it must stay unique
    // after that replacement.
    const char* name;
    // The matrix and range the codes are really made with, as against the tags below, which are
    // what the picture claims.
    YCbCrMatrix paintedMatrix;
    ColourRange paintedRange;
    std::function<Codes(Codes)> alter;
    // A default PictureTags claims nothing, which is how the untagged row makes the checker assume
    // a matrix.
    PictureTags tags;
    // Compared as a whole vector, so the order counts as well as the kinds.
    std::vector<PictureFaultKind> faults;
};

Codes Swap(Codes c) {
    std::swap(c.cb, c.cr);
    return c;
}

using K = PictureFaultKind;
const PictureTags kTagged709{YCbCrMatrix::kBt709, ColourRange::kVideo};

// Each row expects one fault at most. A change that also shows up as a second fault, such as a
// wrong matrix reported as bad patches too, therefore fails its row.
const Alteration kAlterations[] = {
    {"clean", YCbCrMatrix::kBt709, ColourRange::kVideo, {}, kTagged709, {}},
    {"untagged", YCbCrMatrix::kBt709, ColourRange::kVideo, {}, {}, {}},
    {"coded bt601", YCbCrMatrix::kBt601, ColourRange::kVideo, {}, kTagged709, {K::kMatrix}},
    {"full range", YCbCrMatrix::kBt709, ColourRange::kFull, {}, kTagged709, {K::kRange}},
    {"swapped", YCbCrMatrix::kBt709, ColourRange::kVideo, Swap, kTagged709, {K::kChromaSwap}},
    {"gain",
     YCbCrMatrix::kBt709,
     ColourRange::kVideo,
     [](Codes c) {
         // Scales about black, so 64 stays put while white falls from 940 to 852.4. Scaling the
         // whole code would move black as well and bring in an offset.
         return Codes{64 + (c.y - 64) * 0.9, c.cb, c.cr};
     },
     kTagged709,
     {K::kGain}},
    {"offset",
     YCbCrMatrix::kBt709,
     ColourRange::kVideo,
     [](Codes c) {
         // Every luma code moves by the same 20, black to 84 and white to 960, well beyond the
         // tolerance of 4.
         return Codes{c.y + 20, c.cb, c.cr};
     },
     kTagged709,
     {K::kOffset}},
    {"sub-black clipped",
     YCbCrMatrix::kBt709,
     ColourRange::kVideo,
     [](Codes c) {
         // Only luma below 64 changes; black and everything above it keep their codes.
         return Codes{std::max(c.y, 64.0), c.cb, c.cr};
     },
     kTagged709,
     {K::kSubBlackClipped}},
    {"tagged bt601",
     YCbCrMatrix::kBt709,
     ColourRange::kVideo,
     {},
     {YCbCrMatrix::kBt601, ColourRange::kVideo},
     {K::kTags}},
    {"noise",
     YCbCrMatrix::kBt709,
     ColourRange::kVideo,
     [](Codes c) {
         // White at 940 drops to 910 while codes up to 900 stay, so no single gain or offset
         // accounts for it and the fault falls to the patches.
         return c.y > 900 ? Codes{c.y - 30, c.cb, c.cr} : c;
     },
     kTagged709,
     {K::kPatches}},
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the
// parameter's raw bytes. It must stay in the same namespace as Alteration.
void PrintTo(const Alteration& a, std::ostream* out) {
    *out << a.name;
}

class NamedFaults : public testing::TestWithParam<Alteration> {};

TEST_P(NamedFaults, AreTheChainsAndOnlyThose) {
    const Alteration& a = GetParam();
    const BarsPattern& pattern = Pattern(BarsPatternId::kRp219);
    const CodePicture picture =
        Paint(pattern, 1920, 1080, a.paintedMatrix, a.paintedRange, 10, a.alter);
    // The pattern is passed in directly, so a failure here concerns the fault naming and not
    // RecognisePattern.
    const BarsReport report = CheckBars(picture, pattern, a.tags, 4.0);
    std::vector<PictureFaultKind> kinds;
    for (const PictureFault& f : report.faults) kinds.push_back(f.kind);
    EXPECT_EQ(kinds, a.faults);
    // Without a matrix tag the report must both say that the matrix was assumed and carry a note;
    // with one, neither.
    EXPECT_EQ(report.matrixAssumed, !a.tags.matrix);
    EXPECT_EQ(report.notes.empty(), a.tags.matrix.has_value());
    // *2 and *3 are reported without a colour to hold them to.
    const auto open = std::count_if(report.patches.begin(), report.patches.end(),
                                    [](const PatchResult& p) { return !p.expected; });
    EXPECT_EQ(open, 2);
}

INSTANTIATE_TEST_SUITE_P(Chains, NamedFaults, testing::ValuesIn(kAlterations),
                         [](const testing::TestParamInfo<Alteration>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names: "sub-black clipped" becomes "sub_black_clipped".
                             std::string name = info.param.name;
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char c) {
                                     // The cast matters because std::isalnum is undefined for a
                                     // negative char.
                                     return !std::isalnum(static_cast<unsigned char>(c));
                                 },
                                 '_');
                             return name;
                         });

TEST(CheckBars, GivesTheGainAndOffsetFigures) {
    const BarsPattern& pattern = Pattern(BarsPatternId::kModuleHd);
    const CodePicture picture =
        Paint(pattern, 1920, 1080, YCbCrMatrix::kBt709, ColourRange::kVideo, 10, [](Codes c) {
            // A gain of 0.9 about black with 20 codes of lift: black goes to 84 and white to
            // 872.4.
            return Codes{84 + (c.y - 64) * 0.9, c.cb, c.cr};
        });
    const BarsReport report = CheckBars(picture, pattern, kTagged709, 4.0);
    // Stops here unless both faults are present, since the lines below index them. Gain is
    // expected first, then offset.
    ASSERT_EQ(report.faults.size(), 2u);
    // The gain is a percentage change, so a factor of 0.9 reads as -10.
    EXPECT_NEAR(*report.faults[0].value, -10.0, 0.1);
    // The offset is in codes and taken at black, 84 - 64 = 20. Taken at code 0 the same line would
    // give 84 - 57.6 = 26.4.
    EXPECT_NEAR(*report.faults[1].value, 20.0, 0.5);
}

TEST(CheckBars, ScalesTheToleranceToTheDepth) {
    const BarsPattern& pattern = Pattern(BarsPatternId::kEg1);
    // Two 8-bit codes of lift: beyond 4 codes at 10 bits (one at 8), within 12.
    const auto lift = [](Codes c) { return Codes{c.y + 2, c.cb, c.cr}; };
    const CodePicture picture =
        Paint(pattern, 720, 486, YCbCrMatrix::kBt601, ColourRange::kVideo, 8, lift);
    const PictureTags tags{YCbCrMatrix::kBt601, ColourRange::kVideo};
    // The tolerance is given in 10-bit codes and divided by 4 for an 8-bit picture.
    EXPECT_DOUBLE_EQ(CheckBars(picture, pattern, tags, 4.0).toleranceCodes, 1.0);
    EXPECT_EQ(CheckBars(picture, pattern, tags, 4.0).faults.size(), 1u);
    // Here 12 becomes 3 codes at 8 bits, which covers the lift of 2.
    EXPECT_TRUE(CheckBars(picture, pattern, tags, 12.0).faults.empty());
}

// None of the published patterns has a patch above white: one made for the
// test, whose super-white a chain held at white.
TEST(CheckBars, NamesSuperWhiteClipped) {
    // Four neutral columns of equal width. The last comes to 64 + 876 * 1.09 = 1018.84, stored as
    // 1019, just within the highest code a 10-bit picture may carry.
    const BarsPatch patches[] = {
        {"black", 0.0, 0.0, 0.25, 1.0, {0.0, 0.0, 0.0}},
        {"50% grey", 0.25, 0.0, 0.5, 1.0, {0.5, 0.5, 0.5}},
        {"100% white", 0.5, 0.0, 0.75, 1.0, {1.0, 1.0, 1.0}},
        {"109% white", 0.75, 0.0, 1.0, 1.0, {1.09, 1.09, 1.09}},
    };
    const BarsPattern pattern{BarsPatternId::kRp219, "test", "test", patches};
    const CodePicture clipped =
        Paint(pattern, 1920, 1080, YCbCrMatrix::kBt709, ColourRange::kVideo, 10, [](Codes c) {
            // Pulls the 109% column from about 1019 down to 940; the other three are at or below
            // 940 already and stay as they are.
            return Codes{std::min(c.y, 940.0), c.cb, c.cr};
        });
    const BarsReport report = CheckBars(clipped, pattern, kTagged709, 4.0);
    ASSERT_EQ(report.faults.size(), 1u);
    EXPECT_EQ(report.faults[0].kind, PictureFaultKind::kSuperWhiteClipped);
    // The same pattern unaltered must pass, which shows that the fault comes from the clipping and
    // not from having a patch above white.
    const CodePicture clean = Paint(pattern, 1920, 1080, YCbCrMatrix::kBt709);
    EXPECT_TRUE(CheckBars(clean, pattern, kTagged709, 4.0).faults.empty());
}

struct TimecodeCase {
    // A semicolon before the frames marks drop-frame counting, a colon non-drop.
    const char* start;
    int numerator, denominator;
    std::optional<bool> drop;
    // How many faults and notes are expected; their wording is not checked in this table.
    std::size_t faults, notes;
};

TEST(CheckTimecode, HoldsTheDropFrameFlagAgainstTheRate) {
    // clang-format off
    const TimecodeCase cases[] = {
        {"01:00:00:00", 25, 1, false, 0, 0},
        {"01:00:00;00", 30000, 1001, true, 0, 0},
        {"01:00:00;00", 60000, 1001, true, 0, 0},
        {"01:00:00:00", 30000, 1001, false, 0, 1},
        {"01:00:00;00", 25, 1, true, 1, 0},
        {"01:00:00;00", 30, 1, true, 1, 0},
        {"01:00:00:00", 24000, 1001, false, 0, 0},
    };
    // clang-format on
    for (const TimecodeCase& c : cases) {
        // Drop-frame passes at 30000/1001 and 60000/1001 but is a fault at 25 and at exactly 30.
        // Non-drop at 30000/1001 earns a note only, and at 24000/1001 not even that.
        const TimecodeReport report =
            CheckTimecode(std::string(c.start), c.numerator, c.denominator);
        EXPECT_EQ(report.dropFrame, c.drop) << c.start << " " << c.numerator;
        EXPECT_EQ(report.faults.size(), c.faults) << c.start << " " << c.numerator;
        EXPECT_EQ(report.notes.size(), c.notes) << c.start << " " << c.numerator;
    }
    // With no timecode the flag is empty, which is distinct from false for non-drop.
    EXPECT_FALSE(CheckTimecode(std::nullopt, 25, 1).dropFrame.has_value());
}

// A file without timecode is said to be one, and is no fault: nothing asks
// for timecode unless --programme-start does.
TEST(CheckTimecode, NoTimecodeIsANote) {
    const TimecodeReport none = CheckTimecode(std::nullopt, 25, 1);
    EXPECT_TRUE(none.faults.empty());
    // Guards the indexing of the first note on the next line.
    ASSERT_EQ(none.notes.size(), 1u);
    EXPECT_EQ(none.notes[0], "the file carries no timecode");
    EXPECT_TRUE(CheckTimecode(std::string("10:00:00:00"), 25, 1).notes.empty());
}

}  // namespace
