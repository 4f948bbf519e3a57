// Frames drawn by the built module against the patches typed apart from its
// tables: every pixel of every patch, at 1920x1080 and at 720x486, in the
// pixel format of each table. A failure names the patch.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "BarsPatches.h"
#include "HostRecords.h"
#include "ImportSelector.h"
#include "SentinelFrame.h"
#include "TheModule.h"

namespace {

using testsupport::TheModule;
using videotest::BarsPatch;
using videotest::PixelEdges;
using videotest::SentinelFrame;

// One pixel's bytes in the frame's format: 4 of Cr, Cb, Y, alpha or 16 of the
// same as floats.
struct PixelBytes {
    std::array<uint8_t, 16> bytes{};
    std::size_t size = 0;
};

PixelBytes FloatPixel(float cr, float cb, float y, float alpha) {
    const float values[4] = {cr, cb, y, alpha};
    PixelBytes pixel;
    std::memcpy(pixel.bytes.data(), values, sizeof values);
    pixel.size = sizeof values;
    return pixel;
}

// What column x0 + i of the patch holds, w being the patch's width. The float
// format holds the image library's conversion of the 8-bit colour, and the
// ramp's luma i / w in single precision.
PixelBytes Expected(const BarsPatch& patch, uint32_t pixelFormat, int32_t i, int32_t w) {
    if (pixelFormat == PixelFormatYCbCr8) {
        PixelBytes pixel;
        pixel.bytes = {static_cast<uint8_t>(patch.cr), static_cast<uint8_t>(patch.cb),
                       static_cast<uint8_t>(patch.y), static_cast<uint8_t>(patch.alpha)};
        pixel.size = 4;
        return pixel;
    }
    if (patch.fill == videotest::kRamp) {
        return FloatPixel(0.0f, 0.0f, static_cast<float>(i) * static_cast<float>(1.0 / w), 1.0f);
    }
    return FloatPixel((static_cast<float>(patch.cr) - 128.0f) / 224.0f,
                      (static_cast<float>(patch.cb) - 128.0f) / 224.0f,
                      (static_cast<float>(patch.y) - 16.0f) / 219.0f,
                      static_cast<float>(patch.alpha) / 255.0f);
}

std::string Describe(const uint8_t* pixel, uint32_t pixelFormat) {
    std::ostringstream text;
    if (pixelFormat == PixelFormatYCbCr8) {
        text << "Y " << int{pixel[2]} << " Cb " << int{pixel[1]} << " Cr " << int{pixel[0]} << " A "
             << int{pixel[3]};
    } else {
        float values[4];
        std::memcpy(values, pixel, sizeof values);
        text << "Y " << values[2] << " Cb " << values[1] << " Cr " << values[0] << " A "
             << values[3];
    }
    return text.str();
}

struct FrameCase {
    const char* name;
    uint32_t pixelFormat;
    std::span<const BarsPatch> patches;
    int32_t width;
    int32_t height;
};

class BarsPatches : public testing::TestWithParam<FrameCase> {};

TEST_P(BarsPatches, EveryPixelOfEachPatchHasItsColour) {
    const FrameCase& c = GetParam();
    const SentinelFrame frame(c.width, c.height, c.pixelFormat);
    FrameRequest request{};
    request.frameWidth = c.width;
    request.frameHeight = c.height;
    request.pixelFormat = c.pixelFormat;
    request.frameHandle = frame.Handle();
    ASSERT_EQ(TheModule().RenderFrame(request), status::kDone);

    std::vector<uint8_t> covered(static_cast<std::size_t>(c.width) * c.height);
    for (std::size_t row = 0; row < c.patches.size(); ++row) {
        const BarsPatch& patch = c.patches[row];
        const PixelEdges edges = c.width == 1920 ? patch.hd : patch.sd;
        bool reported = false;
        for (int32_t y = edges.y0; y < edges.y1; ++y) {
            for (int32_t x = edges.x0; x < edges.x1; ++x) {
                ++covered[static_cast<std::size_t>(y) * c.width + x];
                const PixelBytes expected =
                    Expected(patch, c.pixelFormat, x - edges.x0, edges.x1 - edges.x0);
                const uint8_t* actual = frame.PictureLine(y) + x * expected.size;
                if (reported || std::memcmp(actual, expected.bytes.data(), expected.size) == 0) {
                    continue;
                }
                ADD_FAILURE() << "patch \"" << patch.patch << "\" (row " << row << "): column " << x
                              << " of picture line " << y << " is "
                              << Describe(actual, c.pixelFormat) << " instead of "
                              << Describe(expected.bytes.data(), c.pixelFormat);
                reported = true;
            }
        }
    }
    // The patches as typed tile the frame, so no pixel went unchecked.
    for (std::size_t i = 0; i < covered.size(); ++i) {
        ASSERT_EQ(covered[i], 1) << "pixel " << i % c.width << ", " << i / c.width;
    }
}

INSTANTIATE_TEST_SUITE_P(
    BothTables, BarsPatches,
    testing::Values(
        FrameCase{"YCbCr8_1920x1080", PixelFormatYCbCr8, videotest::kPatches8Bit, 1920, 1080},
        FrameCase{"YCbCr8_720x486", PixelFormatYCbCr8, videotest::kPatches8Bit, 720, 486},
        FrameCase{"YCbCr32f_1920x1080", PixelFormatYCbCr32f, videotest::kPatchesFloat, 1920, 1080},
        FrameCase{"YCbCr32f_720x486", PixelFormatYCbCr32f, videotest::kPatchesFloat, 720, 486}),
    [](const testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

}  // namespace
