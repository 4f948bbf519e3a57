// SD or HD by a raster's size: BT.601's rasters, and everything larger than
// its largest.

#include <gtest/gtest.h>

#include "Base/RasterDefinition.h"

namespace {

using barsandtone::DefinitionOf;
using barsandtone::RasterDefinition;

TEST(RasterDefinition, SdRastersHdRastersAndTheRest) {
    struct Case {
        int32_t width, height;
        RasterDefinition expected;
    };
    constexpr auto kSd = RasterDefinition::kSd;
    constexpr auto kHd = RasterDefinition::kHd;
    constexpr auto kOther = RasterDefinition::kOther;
    // SD: BT.601's 720 samples on 525-line video's 486 active lines (SMPTE
    // 125M) or the 480 that DV and MPEG code (SMPTE 293M), and on 625-line
    // video's 576; 704 samples as MPEG-2 codes them (ATSC A/53, DVB). HD:
    // SMPTE 296M's 1280x720, BT.709's 1920x1080, BT.2020's 3840x2160.
    // clang-format off
    constexpr Case kCases[] = {
        {720, 486, kSd},     {720, 480, kSd},     {720, 576, kSd},
        {704, 480, kSd},     {704, 576, kSd},
        {1280, 720, kHd},    {1920, 1080, kHd},   {3840, 2160, kHd},
        // Past SD's largest raster: one sample across, one line down, and 576
        // lines of square pixels.
        {721, 576, kHd},     {720, 577, kHd},     {1024, 576, kHd},
        // Beside the SD rasters, inside SD's size: no standard's.
        {719, 576, kOther},  {720, 575, kOther},  {720, 487, kOther},  {720, 479, kOther},
        {705, 480, kOther},  {703, 576, kOther},  {720, 485, kOther},
        {640, 480, kOther},  {320, 180, kOther},  {2, 2, kOther},
    };
    // clang-format on
    for (const Case& c : kCases) {
        EXPECT_EQ(DefinitionOf(c.width, c.height), c.expected) << c.width << "x" << c.height;
    }
}

}  // namespace
