#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Base/CodePicture.h"
#include "Lineup/Picture/BarsPatterns.h"

namespace barsandtone::lineup {

// A colour in codes of some depth, or a difference of two.
struct Codes {
    double y = 0.0, cb = 0.0, cr = 0.0;
};

// `colour` coded with `matrix` in `range` at `bits`, unrounded, held to the
// codes a picture may carry (4 to 1019 at 10 bits, 1 to 254 at 8): full
// range cannot carry sub-black.
Codes ExpectedCodes(const Rgb& colour, YCbCrMatrix matrix, ColourRange range, int bits);

// The mean of each component over the patch's inner half (the middle half
// of its width and of its height).
Codes MeasurePatch(const CodePicture& picture, const BarsPatch& patch);

// The pattern the picture shows, or null when it shows none of them.
const BarsPattern* RecognisePattern(const CodePicture& picture);

enum class PictureFaultKind {
    kMatrix,             // the values fit the other matrix than the one they are read with
    kRange,              // full-range values read as video range, or the reverse
    kChromaSwap,         // Cb and Cr exchanged
    kGain,               // the codes scaled about black (luma) or the middle (chroma)
    kOffset,             // the black level moved
    kSubBlackClipped,    // the PLUGE's below-black patches held at black
    kSuperWhiteClipped,  // what is above white held at white
    kTags,               // the tags contradict the raster or the rate
    kPatches,            // patches out of tolerance that fit none of the above
};

struct PictureFault {
    PictureFaultKind kind;
    std::string detail;           // one sentence for a person
    std::optional<double> value;  // gain in %, offset in codes
};

struct PatchResult {
    std::string name;
    std::optional<Codes> expected;  // empty: the pattern leaves the colour open
    Codes measured;
    std::optional<Codes> error;  // measured - expected
};

struct BarsReport {
    const BarsPattern* pattern = nullptr;
    YCbCrMatrix matrix = YCbCrMatrix::kBt709;  // the one the codes are held against
    bool matrixAssumed = false;                // untagged: the raster's usual one
    ColourRange range = ColourRange::kVideo;
    bool rangeAssumed = false;
    int bits = 10;
    double toleranceCodes = 4.0;  // at the stream's depth
    std::vector<PatchResult> patches;
    std::vector<PictureFault> faults;
    std::vector<std::string> notes;
};

// Measures every patch of `pattern` in `picture` against its codes in the
// tagged matrix and range (untagged: BT.709 for HD, BT.601 for SD; video
// range) and names the fault that the errors fit. `tolerance10` is in 10-bit
// codes, scaled to the picture's depth.
BarsReport CheckBars(const CodePicture& picture, const BarsPattern& pattern,
                     const PictureTags& tags, double tolerance10);

// The start timecode as the container carries it, against the frame rate.
struct TimecodeReport {
    std::optional<std::string> start;  // "01:00:00:00", ';' before the frames when drop-frame
    std::optional<bool> dropFrame;
    std::vector<PictureFault> faults;  // drop-frame counting at a rate that has none
    std::vector<std::string> notes;    // non-drop counting at 29.97 or 59.94
};
TimecodeReport CheckTimecode(const std::optional<std::string>& start, int rateNumerator,
                             int rateDenominator);

const char* PictureFaultKindName(PictureFaultKind kind);

}  // namespace barsandtone::lineup
