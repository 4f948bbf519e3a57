#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "FrameRenderer.h"
#include "SentinelFrame.h"

namespace {

using videotest::SentinelFrame;

std::vector<uint8_t> RampPixel(float luma) {
    const float pixel[4] = {0.0f, 0.0f, luma, 1.0f};
    const auto* bytes = reinterpret_cast<const uint8_t*>(pixel);
    return {bytes, bytes + sizeof pixel};
}

const std::vector<uint8_t> kUntouched(16, videotest::kSentinel);

SentinelFrame FloatFrame(int32_t width, int32_t height) {
    return {width, height, opalith::host::kPixelFormatYCbCr32f};
}

// Column x0 + i of lines y0 to y1 - 1 holds luma i exactly; all else is untouched.
void ExpectRamp(const SentinelFrame& frame, const PixelRect& rect,
                const std::vector<float>& lumas) {
    const PPixDescription& d = frame.Description();
    for (int32_t y = 0; y < d.height; ++y) {
        for (int32_t x = 0; x < d.width; ++x) {
            const auto i = static_cast<std::size_t>(x - rect.x0);
            const bool inRamp = y >= rect.y0 && y < rect.y1 && x >= rect.x0 && i < lumas.size();
            EXPECT_EQ(frame.PixelAt(x, y), inRamp ? RampPixel(lumas[i]) : kUntouched)
                << "column " << x << ", picture line " << y;
        }
    }
    EXPECT_EQ(opalith::host::FirstDamagedGuardByte(frame.Handle()), -1);
}

TEST(LumaRamp, WritesItsWidthPlusOneColumnsFromBlackToWhite) {
    const SentinelFrame frame = FloatFrame(8, 4);
    const PixelRect rect = {1, 1, 5, 3};
    DrawLumaRamp(frame.Handle(), 4, rect);
    ExpectRamp(frame, rect, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f});
}

// 0 x (1/0) would be NaN; the one column of an empty ramp is black instead.
TEST(LumaRamp, OfWidthZeroDrawsOneBlackColumn) {
    const SentinelFrame frame = FloatFrame(6, 4);
    const PixelRect rect = {2, 1, 2, 3};
    DrawLumaRamp(frame.Handle(), 4, rect);
    ExpectRamp(frame, rect, {0.0f});
}

TEST(LumaRamp, StepsByTheSinglePrecisionReciprocalOfTheWidth) {
    const SentinelFrame frame = FloatFrame(4, 1);
    const PixelRect rect = {0, 0, 3, 1};
    DrawLumaRamp(frame.Handle(), 1, rect);
    const auto step = static_cast<float>(1.0 / 3.0);
    ExpectRamp(frame, rect, {0.0f, step, 2.0f * step, 3.0f * step});
}

// A ramp wider than a float counts in whole steps (2^24 columns, a frame some
// 31 million pixels wide) still ends; without lines it writes nothing.
TEST(LumaRamp, WiderThanAFloatCountsStillEnds) {
    const SentinelFrame frame = FloatFrame(2, 2);
    const PixelRect rect = {0, 1, (1 << 24) + 1, 1};
    DrawLumaRamp(frame.Handle(), 2, rect);
    EXPECT_TRUE(frame.AllSentinel());
    EXPECT_EQ(opalith::host::FirstDamagedGuardByte(frame.Handle()), -1);
}

}  // namespace
