// How the host codes a raster's pictures: colour, field order and pixel
// shapes, SD's for the two SD rasters that SDI carries whole and HD's for the rest.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "Base/RasterDefinition.h"
#include "Media/Raster.h"

namespace {

using namespace barsandtone::media;
using barsandtone::DefinitionOf;
using barsandtone::RasterDefinition;
using barsandtone::YCbCrMatrix;

struct SdCase {
    int32_t width, height;
    ColourStandard colour;
    bool bottomFieldFirst;
    PixelAspect narrow, wide;
};

// BT.601 coding with SMPTE 170M's primaries for 525 lines and BT.470 B/G's for
// 625, 525-line video bottom field first (SMPTE 125M), BT.601's pixel shapes.
// clang-format off
constexpr SdCase kSdCodings[] = {
    {720, 486, ColourStandard::kBt601Lines525, true,  {10, 11}, {40, 33}},
    {720, 576, ColourStandard::kBt601Lines625, false, {12, 11}, {16, 11}},
};
// clang-format on

// The leader's help and the README say which rasters are coded as SD:
// 720x486 and 720x576 alone. Every other is coded as HD: BT.709, square pixels
// (SMPTE 274M and 296M), 720x480 too, though SD by its raster.
struct Raster {
    int32_t width, height;
};
constexpr Raster kHdCoded[] = {
    {1920, 1080},
    {1280, 720},
    {1024, 576},
    {720, 480},
    {320, 180},
    // One sample or one line beside each SD raster.
    {721, 486},
    {720, 485},
    {720, 487},
    {719, 576},
    {720, 575},
    {720, 577},
};

TEST(RasterCoding, TheTwoSdiRastersAreCodedAsSd) {
    for (const SdCase& c : kSdCodings) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const RasterCoding& coding = CodingOf(c.width, c.height);
        EXPECT_TRUE(coding.sd);
        EXPECT_EQ(coding.colour, c.colour);
        EXPECT_EQ(coding.matrix, YCbCrMatrix::kBt601);
        EXPECT_EQ(coding.bottomFieldFirst, c.bottomFieldFirst);
        EXPECT_EQ(coding.narrow, c.narrow);
        EXPECT_EQ(coding.wide, c.wide);
        EXPECT_EQ(SdCodingOf(c.width, c.height), &coding);
        // The rule that says which rasters are SD agrees.
        EXPECT_EQ(DefinitionOf(c.width, c.height), RasterDefinition::kSd);
    }
}

TEST(RasterCoding, EveryOtherRasterIsCodedAsHd) {
    for (const Raster& r : kHdCoded) {
        SCOPED_TRACE(std::to_string(r.width) + "x" + std::to_string(r.height));
        const RasterCoding& coding = CodingOf(r.width, r.height);
        EXPECT_FALSE(coding.sd);
        EXPECT_EQ(coding.colour, ColourStandard::kBt709);
        EXPECT_EQ(coding.matrix, YCbCrMatrix::kBt709);
        EXPECT_FALSE(coding.bottomFieldFirst);
        EXPECT_EQ(coding.narrow, (PixelAspect{1, 1}));
        EXPECT_EQ(coding.wide, (PixelAspect{1, 1}));
        EXPECT_EQ(SdCodingOf(r.width, r.height), nullptr);
    }
}

TEST(RasterAspect, SdRastersTakeBt601PixelsAndOthersSquarePixelsWhenTheyFit) {
    struct Case {
        int32_t width, height;
        const char* aspect;
        std::optional<std::pair<int32_t, int32_t>> expected;
    };
    // BT.601's 720-sample rasters as FFmpeg's tables (libavcodec's
    // ff_h263_pixel_aspect and the DV profiles) and the usual players take them.
    const Case kCases[] = {
        {720, 486, "4:3", std::pair{10, 11}},  {720, 486, "16:9", std::pair{40, 33}},
        {720, 576, "4:3", std::pair{12, 11}},  {720, 576, "16:9", std::pair{16, 11}},
        {1920, 1080, "16:9", std::pair{1, 1}}, {1280, 720, "16:9", std::pair{1, 1}},
        {640, 480, "4:3", std::pair{1, 1}},    {1920, 1080, "4:3", std::nullopt},
        {720, 480, "4:3", std::nullopt},       {720, 576, "14:9", std::nullopt},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(SampleAspectFor(c.width, c.height, c.aspect), c.expected)
            << c.width << "x" << c.height << " at " << c.aspect;
    }
}

TEST(RasterAspect, FiveHundredTwentyFiveLinesRunBottomFieldFirst) {
    ASSERT_NE(SdCodingOf(720, 486), nullptr);
    ASSERT_NE(SdCodingOf(720, 576), nullptr);
    EXPECT_TRUE(SdCodingOf(720, 486)->bottomFieldFirst);
    EXPECT_FALSE(SdCodingOf(720, 576)->bottomFieldFirst);
    EXPECT_EQ(SdCodingOf(720, 480), nullptr);
}

}  // namespace
