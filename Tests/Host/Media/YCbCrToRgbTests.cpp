// The colour conversion of 8-bit video-range YCbCr and of normalised YCbCr to RGB.

#include <gtest/gtest.h>

#include <cstdint>

#include "BarsPatches.h"
#include "Base/RgbImage.h"
#include "Media/YCbCrToRgb.h"

namespace {

using barsandtone::Rgb8;
using barsandtone::media::RgbFromVideoYCbCr8;
using barsandtone::media::RgbFromYCbCr;
using videotest::BarsPatch;
using videotest::kPatches8Bit;
using videotest::PatchNamed;
using videotest::PatchRgb;
using videotest::RgbOfPatch;

// The bars of the 8-bit pattern, their codes and their RGB from the
// hand-typed patch table.
TEST(YCbCrToRgb, VideoRangeBarsGiveTheirRgbColours) {
    for (const char* name : {"75% white", "75% yellow", "75% cyan", "75% green", "75% magenta",
                             "75% red", "75% blue", "black", "100% white"}) {
        const BarsPatch* bar = PatchNamed(kPatches8Bit, name);
        const PatchRgb* expected = RgbOfPatch(name);
        ASSERT_NE(bar, nullptr) << name;
        ASSERT_NE(expected, nullptr) << name;
        const Rgb8 rgb =
            RgbFromVideoYCbCr8(static_cast<uint8_t>(bar->y), static_cast<uint8_t>(bar->cb),
                               static_cast<uint8_t>(bar->cr));
        EXPECT_NEAR(rgb.r, expected->r, 2) << name;
        EXPECT_NEAR(rgb.g, expected->g, 2) << name;
        EXPECT_NEAR(rgb.b, expected->b, 2) << name;
    }
}

TEST(YCbCrToRgb, NormalisedAnchorsAndClipping) {
    EXPECT_EQ(RgbFromYCbCr(0.0, 0.0, 0.0), (Rgb8{0, 0, 0}));
    EXPECT_EQ(RgbFromYCbCr(1.0, 0.0, 0.0), (Rgb8{255, 255, 255}));
    EXPECT_EQ(RgbFromYCbCr(0.5, 0.0, 0.0), (Rgb8{128, 128, 128}));
    EXPECT_EQ(RgbFromYCbCr(-0.1, 0.0, 0.0), (Rgb8{0, 0, 0}));
    EXPECT_EQ(RgbFromYCbCr(1.2, 0.0, 0.0), (Rgb8{255, 255, 255}));
    // Below-black and super-white codes clip rather than wrap.
    EXPECT_EQ(RgbFromVideoYCbCr8(7, 128, 128), (Rgb8{0, 0, 0}));
    EXPECT_EQ(RgbFromVideoYCbCr8(254, 128, 128), (Rgb8{255, 255, 255}));
}

}  // namespace
