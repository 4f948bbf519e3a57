// Frames drawn ahead on workers: each is the module's frame as it draws it
// alone, exactly as many as asked for, and a run left early ends at once.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "Clip/FramesAhead.h"
#include "HostRecords.h"
#include "ImportSelector.h"
#include "Opalith/FrameHost.h"
#include "TheModule.h"

namespace {

using barsandtone::FramePixels;
using barsandtone::clip::FramesAhead;
using testsupport::TheModule;

struct FrameRun {
    std::string name;
    int32_t width, height;
    uint32_t pixelFormat;
};

// Whether every line of `pixels` is that of a frame the module drew alone.
bool IsTheModulesFrame(const FramePixels& pixels, const opalith::host::Frame& alone) {
    for (int32_t line = 0; line < pixels.height; ++line) {
        if (std::memcmp(pixels.memory + line * pixels.rowBytes, alone.MemoryLine(line),
                        alone.LineBytes()) != 0) {
            return false;
        }
    }
    return true;
}

class FramesAheadRun : public testing::TestWithParam<FrameRun> {};

TEST_P(FramesAheadRun, HandsOutEachFrameTheModuleDrawsThenNoMore) {
    const FrameRun& run = GetParam();
    const opalith::host::Frame alone(run.width, run.height, run.pixelFormat);
    ASSERT_EQ(TheModule().RenderFrame(alone.Handle(), run.width, run.height, run.pixelFormat),
              status::kDone);

    constexpr int64_t kCount = 7;
    FramesAhead frames(TheModule(), kCount, run.width, run.height, run.pixelFormat);
    for (int64_t frame = 0; frame < kCount; ++frame) {
        const FramePixels pixels = frames.Next();
        ASSERT_EQ(pixels.width, run.width);
        ASSERT_EQ(pixels.height, run.height);
        ASSERT_EQ(pixels.pixelFormat, run.pixelFormat);
        EXPECT_TRUE(IsTheModulesFrame(pixels, alone)) << "frame " << frame;
    }
    EXPECT_THROW(frames.Next(), std::out_of_range);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Sizes, FramesAheadRun, testing::Values(
    // One worker; two, for a frame of more than 4 Mpixels.
    FrameRun{"OneWorkerFloat", 384,  216,  opalith::host::kPixelFormatYCbCr32f},
    FrameRun{"TwoWorkers8Bit", 2880, 1620, opalith::host::kPixelFormatYCbCr8}),
    [](const testing::TestParamInfo<FrameRun>& info) { return info.param.name; });
// clang-format on

TEST(FramesAhead, ARunLeftEarlyOrEmptyEndsAtOnce) {
    {
        FramesAhead frames(TheModule(), 100000, 384, 216, opalith::host::kPixelFormatYCbCr32f);
        frames.Next();
    }
    FramesAhead none(TheModule(), 0, 384, 216, opalith::host::kPixelFormatYCbCr32f);
    EXPECT_THROW(none.Next(), std::out_of_range);
}

}  // namespace
