#include "Verify/ScanCheck.h"

#include <numeric>

#include "Base/RasterDefinition.h"

namespace barsandtone::verify {
namespace {

std::string Ratio(int64_t a, int64_t b) {
    const int64_t divisor = std::gcd(a, b);
    return std::to_string(a / divisor) + ":" + std::to_string(b / divisor);
}

// SD's pixel aspects (BT.601's 625- and 525-line pixels, as FFmpeg and the
// common players give them, and MPEG's for 704 samples) and the picture
// shape each is made for: its 720 samples hold a little more than that
// shape's 702 or 704 active ones.
struct SdAspect {
    const char* pixels;
    const char* display;
};
constexpr SdAspect kSdAspects[] = {
    {"12:11", "4:3"}, {"16:11", "16:9"},   // 625 lines
    {"10:11", "4:3"}, {"40:33", "16:9"},   // 525 lines
    {"59:54", "4:3"}, {"118:81", "16:9"},  // 625 lines, BT.601's exact sampling
    {"8:9", "4:3"},   {"32:27", "16:9"},   // 525 lines of 704
};

std::string DisplayAspect(const media::VideoStreamInfo& stream, const std::string& pixels) {
    if (DefinitionOf(stream.width, stream.height) == RasterDefinition::kSd) {
        for (const SdAspect& sd : kSdAspects) {
            if (pixels == sd.pixels) return sd.display;
        }
    }
    return Ratio(int64_t{stream.width} * stream.sampleAspectNumerator,
                 int64_t{stream.height} * stream.sampleAspectDenominator);
}

}  // namespace

ScanReport CheckScan(const media::VideoStreamInfo& stream) {
    ScanReport report;
    report.fieldOrder = stream.fieldOrder;
    const std::string& order = stream.fieldOrder;
    report.scan = order == "progressive" ? "progressive"
                  : order == "unknown"   ? "unknown"
                                         : "interlaced";
    // tb and bt are coded in one order and shown in the other.
    if (order == "tt" || order == "bt") report.firstField = "top";
    if (order == "bb" || order == "tb") report.firstField = "bottom";
    if (stream.sampleAspectNumerator > 0 && stream.sampleAspectDenominator > 0) {
        report.sampleAspect = Ratio(stream.sampleAspectNumerator, stream.sampleAspectDenominator);
        report.displayAspect = DisplayAspect(stream, *report.sampleAspect);
    }
    if (stream.height == 1080 && report.firstField == "bottom") {
        report.faults.push_back(
            {"scan",
             "1080-line interlaced video is shown bottom field first; every 1080i standard has "
             "the top field first",
             std::nullopt,
             {},
             {}});
    }
    if (DefinitionOf(stream.width, stream.height) == RasterDefinition::kSd &&
        report.sampleAspect == "1:1") {
        report.notes.push_back("an SD picture of " + std::to_string(stream.width) + "x" +
                               std::to_string(stream.height) +
                               " with square pixels: SD is shown 4:3 or 16:9, its pixels "
                               "narrower or wider than square");
    }
    return report;
}

}  // namespace barsandtone::verify
