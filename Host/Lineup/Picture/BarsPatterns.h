#pragma once

#include <span>
#include <string_view>

namespace barsandtone::lineup {

// A colour as R′G′B′, 0 black and 1 white; values beyond (the PLUGE's
// sub-black) are kept.
struct Rgb {
    double r = 0.0, g = 0.0, b = 0.0;
};

// How a patch takes part in the check.
enum class PatchUse {
    kChecked,    // measured, held against its colour and reported
    kProbe,      // only tells one pattern from a look-alike; not reported
    kUnchecked,  // reported as measured; its colour is the user's choice
};

// A rectangle of the picture as fractions of its width and height.
struct BarsPatch {
    std::string_view name;
    double left, top, right, bottom;
    Rgb colour;
    PatchUse use = PatchUse::kChecked;
};

enum class BarsPatternId { kModuleHd, kModuleSd, kRp219, kEg1 };

struct BarsPattern {
    BarsPatternId id;
    std::string_view name;   // the stable name a program reads
    std::string_view title;  // for a person
    std::span<const BarsPatch> patches;
};

// The patterns verify tells apart, the more particular of two look-alikes
// first: the module's HD bars with the ramp, its SD bars, SMPTE RP 219 HD
// bars and EIA/SMPTE EG 1 SD bars.
std::span<const BarsPattern> BarsPatterns();

}  // namespace barsandtone::lineup
