// The colour conversion of 8-bit video-range YCbCr and of normalised YCbCr to RGB.

#include <gtest/gtest.h>

#include <cstdint>

#include "Base/RgbImage.h"
#include "Media/YCbCrToRgb.h"

namespace {

using barsandtone::Rgb8;
using barsandtone::media::RgbFromVideoYCbCr8;
using barsandtone::media::RgbFromYCbCr;

struct BarColour {
    uint8_t y, cb, cr;
    uint8_t r, g, b;
};

// The 75% bars come out at 191 (75% of 255) in their primaries and 0 elsewhere,
// within a code of the rounding of the 8-bit YCbCr codes.
// clang-format off
constexpr BarColour kBars[] = {
    {180, 128, 128, 191, 191, 191}, // 75% white
    {161,  44, 142, 191, 191,   0}, // 75% yellow
    {131, 156,  44,   0, 191, 191}, // 75% cyan
    {112,  72,  58,   0, 191,   0}, // 75% green
    { 84, 184, 198, 191,   0, 191}, // 75% magenta
    { 65, 100, 212, 191,   0,   0}, // 75% red
    { 35, 212, 114,   0,   0, 191}, // 75% blue
    { 16, 128, 128,   0,   0,   0}, // black
    {235, 128, 128, 255, 255, 255}, // 100% white
};
// clang-format on

TEST(YCbCrToRgb, VideoRangeBarsGiveTheirRgbColours) {
    for (const BarColour& bar : kBars) {
        const Rgb8 rgb = RgbFromVideoYCbCr8(bar.y, bar.cb, bar.cr);
        EXPECT_NEAR(rgb.r, bar.r, 2) << int(bar.y);
        EXPECT_NEAR(rgb.g, bar.g, 2) << int(bar.y);
        EXPECT_NEAR(rgb.b, bar.b, 2) << int(bar.y);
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
