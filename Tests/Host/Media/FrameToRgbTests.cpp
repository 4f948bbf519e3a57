// A module's frame as an RGB picture: its line order and its formats.

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Base/HostErrors.h"
#include "Base/RgbImage.h"
#include "HostRecords.h"
#include "Media/FrameToRgb.h"

namespace {

using barsandtone::HostError;
using barsandtone::Rgb8;
using barsandtone::RgbImage;
using barsandtone::media::RgbFromFrame;

// A 3 x 2 frame whose lines are padded, bottom line first in memory.
TEST(FrameToRgb, BottomUpLinesComeOutTopFirstInBothFormats) {
    constexpr int64_t kRowBytes8 = 3 * 4 + 4;
    std::array<uint8_t, kRowBytes8 * 2> bytes8{};
    // Memory line 0 (the picture's bottom) black, line 1 (the top) white.
    for (int x = 0; x < 3; ++x) {
        std::memcpy(&bytes8[x * 4], "\x80\x80\x10\xFF", 4);
        std::memcpy(&bytes8[kRowBytes8 + x * 4], "\x80\x80\xEB\xFF", 4);
    }
    const RgbImage image8 = RgbFromFrame(
        {reinterpret_cast<const std::byte*>(bytes8.data()), kRowBytes8, 3, 2, PixelFormatYCbCr8});
    EXPECT_EQ(image8.At(2, 0), (Rgb8{255, 255, 255}));
    EXPECT_EQ(image8.At(2, 1), (Rgb8{0, 0, 0}));

    constexpr int64_t kRowBytes32 = 3 * 16 + 16;
    std::array<float, kRowBytes32 / 4 * 2> floats{};
    for (int x = 0; x < 3; ++x) {
        const float bottom[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        const float top[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        std::memcpy(&floats[x * 4], bottom, sizeof bottom);
        std::memcpy(&floats[kRowBytes32 / 4 + x * 4], top, sizeof top);
    }
    const RgbImage image32 = RgbFromFrame({reinterpret_cast<const std::byte*>(floats.data()),
                                           kRowBytes32, 3, 2, PixelFormatYCbCr32f});
    EXPECT_EQ(image32.At(0, 0), (Rgb8{255, 255, 255}));
    EXPECT_EQ(image32.At(0, 1), (Rgb8{0, 0, 0}));
}

TEST(FrameToRgb, RefusesAnUnknownFormat) {
    const std::array<uint8_t, 16> bytes{};
    EXPECT_THROW(RgbFromFrame({reinterpret_cast<const std::byte*>(bytes.data()), 16, 1, 1, 0}),
                 HostError);
}

}  // namespace
