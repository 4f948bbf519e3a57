// The renderer against recording stand-ins of the image and frame libraries:
// the calls it makes, in order, with their exact arguments.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "BarsLayouts.h"
#include "Handlers.h"
#include "HostRecords.h"
#include "ImportSelector.h"
#include "Opalith/PPix.h"
#include "Trelvin/FillWithColor.h"

namespace {

struct FillCall {
    void* destination;
    int32_t rowBytes;
    int32_t width;
    int32_t height;
    int32_t destinationFormat;
    const void* color;
    uint32_t colorWord;  // the 2061 colour as passed
    float rampPixel[4];  // the 2829 colour as passed
    int32_t colorFormat;
    // Where the pixel memory and the row distance stood when the call was made.
    uint8_t* pixelsNow;
    int32_t rowBytesNow;
};

// Where the host keeps a frame's memory; the fake host moves it after every fill
// so that a renderer holding on to an old address or row distance shows.
struct Placement {
    std::ptrdiff_t pixelsOffset;  // of memory line 0 in `memory`
    int32_t rowBytes;
};

struct FakeHost {
    FakeHost() = default;
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    PPixDescription description{};
    PPixDescription* master = &description;
    std::vector<uint8_t> memory;
    std::vector<Placement> placements;
    std::size_t next = 0;
    std::vector<FillCall> fills;
    std::vector<PPixHand> rowbytesCalls;
    int32_t fillResult = 0;

    PPixHand Handle() { return &master; }
    void Place() {
        const Placement& p = placements[next++ % placements.size()];
        description.pixels = memory.data() + p.pixelsOffset;
        description.rowBytes = p.rowBytes;
    }
};

FakeHost* gHost = nullptr;

}  // namespace

extern "C" int32_t ppixGetRowbytes(PPixHand frame) {
    gHost->rowbytesCalls.push_back(frame);
    return (*frame)->rowBytes;
}

extern "C" int32_t TRV_FillWithColor(void* destination, int32_t rowBytes, int32_t width,
                                     int32_t height, int32_t destinationFormat, const void* color,
                                     int32_t colorFormat) {
    FillCall call{destination,
                  rowBytes,
                  width,
                  height,
                  destinationFormat,
                  color,
                  0,
                  {},
                  colorFormat,
                  static_cast<uint8_t*>(gHost->description.pixels),
                  gHost->description.rowBytes};
    if (colorFormat == kTRVFormatYCbCr8) std::memcpy(&call.colorWord, color, 4);
    if (colorFormat == kTRVFormatYCbCr32f) std::memcpy(call.rampPixel, color, 16);
    gHost->fills.push_back(call);
    gHost->Place();
    return gHost->fillResult;
}

namespace {

constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 16;

struct Format {
    const char* name;
    uint32_t pixelFormat;
    const BarsLayout& layout;
    int32_t bytesPerPixel;
    int32_t destinationFormat;
};

const Format kFormats[] = {
    {"YCbCr8", PixelFormatYCbCr8, BarsLayout8Bit, 4, kTRVFormatYCbCr8},
    {"YCbCr32f", PixelFormatYCbCr32f, BarsLayoutFloat, 16, kTRVFormatYCbCr32f},
};

// Two places for the frame, rows going up and rows going down, with room
// around them for the addresses of empty rectangles.
std::vector<Placement> Placements(int32_t width, int32_t bytesPerPixel, std::size_t& memoryBytes) {
    const int32_t tight = width * bytesPerPixel;
    const int32_t padded = tight + 64;
    const std::ptrdiff_t region = std::ptrdiff_t{kHeight + 2} * padded;
    memoryBytes = static_cast<std::size_t>(2 * region);
    return {
        {padded, tight},
        {region + kHeight * padded, -padded},
        {padded, padded},
    };
}

int32_t Edge(int32_t size, double fraction) {
    return static_cast<int32_t>(static_cast<double>(size) * fraction);
}

uint8_t* FirstPixel(const FillCall& call, int32_t y1, int32_t x, int32_t bytesPerPixel) {
    return call.pixelsNow + std::ptrdiff_t{kHeight - y1} * call.rowBytesNow +
           std::ptrdiff_t{x} * bytesPerPixel;
}

// Draws a width x kHeight frame of the format into `host`'s memory.
int32_t Render(FakeHost& host, const Format& format, int32_t width = kWidth) {
    std::size_t memoryBytes = 0;
    host.placements = Placements(width, format.bytesPerPixel, memoryBytes);
    host.memory.assign(memoryBytes, 0);
    host.Place();
    FrameRequest request{};
    request.frameWidth = width;
    request.frameHeight = kHeight;
    request.pixelFormat = format.pixelFormat;
    request.frameHandle = host.Handle();
    gHost = &host;
    const int32_t status = HandleFrameRequest(request);
    gHost = nullptr;
    return status;
}

// One fill per flat rectangle in table order, one per ramp column; each with the
// pixel memory and row distance as they stood at that call.
TEST(FrameCalls, FillEachRectangleInTableOrderWithFreshlyReadMemory) {
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.name);
        FakeHost host;
        ASSERT_EQ(Render(host, format), status::kDone);

        std::size_t n = 0;
        for (const BarRect& row : format.layout) {
            if (row.bottom == 0.0) break;
            const int32_t x0 = Edge(kWidth, row.left), x1 = Edge(kWidth, row.right);
            const int32_t y0 = Edge(kHeight, row.top), y1 = Edge(kHeight, row.bottom);
            if (row.color == kRampColor && format.pixelFormat == PixelFormatYCbCr32f) {
                const auto step = static_cast<float>(1.0 / (x1 - x0));
                for (int32_t i = 0; i <= x1 - x0; ++i, ++n) {
                    SCOPED_TRACE(testing::Message() << "ramp column " << i);
                    ASSERT_LT(n, host.fills.size());
                    const FillCall& call = host.fills[n];
                    EXPECT_EQ(call.destination, FirstPixel(call, y1, x0 + i, 16));
                    EXPECT_EQ(call.rowBytes, call.rowBytesNow);
                    EXPECT_EQ(call.width, 1);
                    EXPECT_EQ(call.height, y1 - y0);
                    EXPECT_EQ(call.destinationFormat, kTRVFormatYCbCr32f);
                    EXPECT_EQ(call.colorFormat, kTRVFormatYCbCr32f);
                    const float expected[4] = {0.0f, 0.0f, static_cast<float>(i) * step, 1.0f};
                    for (int c = 0; c < 4; ++c) {
                        EXPECT_EQ(std::bit_cast<uint32_t>(call.rampPixel[c]),
                                  std::bit_cast<uint32_t>(expected[c]));
                    }
                }
                continue;
            }
            SCOPED_TRACE(testing::Message() << "rectangle " << &row - format.layout.data());
            ASSERT_LT(n, host.fills.size());
            const FillCall& call = host.fills[n++];
            EXPECT_EQ(call.destination, FirstPixel(call, y1, x0, format.bytesPerPixel));
            EXPECT_EQ(call.rowBytes, call.rowBytesNow);
            EXPECT_EQ(call.width, x1 - x0);
            EXPECT_EQ(call.height, y1 - y0);
            EXPECT_EQ(call.destinationFormat, format.destinationFormat);
            EXPECT_EQ(call.color, &row.color);  // the table's own colour
            EXPECT_EQ(call.colorWord, row.color);
            EXPECT_EQ(call.colorFormat, kTRVFormatYCbCr8);
        }
        EXPECT_EQ(host.fills.size(), n);
        // The row distance is asked for each fill, of the handle itself.
        EXPECT_EQ(host.rowbytesCalls.size(), n);
        for (PPixHand frame : host.rowbytesCalls) EXPECT_EQ(frame, host.Handle());
    }
}

// A frame one pixel wide has a ramp of width 0: its one column is black, where
// 0 x (1/0) would be NaN.
TEST(FrameCalls, RampOfWidthZeroPassesOneBlackColumn) {
    FakeHost host;
    ASSERT_EQ(Render(host, kFormats[1], 1), status::kDone);
    std::vector<const FillCall*> ramp;
    for (const FillCall& call : host.fills) {
        if (call.colorFormat == kTRVFormatYCbCr32f) ramp.push_back(&call);
    }
    ASSERT_EQ(ramp.size(), 1u);
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(std::bit_cast<uint32_t>(ramp[0]->rampPixel[c]),
                  std::bit_cast<uint32_t>(black[c]));
    }
    EXPECT_EQ(ramp[0]->width, 1);
    const BarRect& rampRow =
        *std::find_if(BarsLayoutFloat.begin(), BarsLayoutFloat.end(),
                      [](const BarRect& row) { return row.color == kRampColor; });
    EXPECT_EQ(ramp[0]->destination, FirstPixel(*ramp[0], Edge(kHeight, rampRow.bottom), 0, 16));
}

// What the image library reports is not examined.
TEST(FrameCalls, FailedFillsStillEndInDone) {
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.name);
        FakeHost host;
        host.fillResult = kTRVUnsupportedConversion;
        EXPECT_EQ(Render(host, format), status::kDone);
        EXPECT_FALSE(host.fills.empty());
    }
}

TEST(FrameCalls, UnknownFormatsNeitherFillNorAskForTheRowDistance) {
    const Format unknown = {"unknown", 0x32767579, BarsLayout8Bit, 4, kTRVFormatYCbCr8};
    FakeHost host;
    EXPECT_EQ(Render(host, unknown), status::kUnsupported);
    EXPECT_TRUE(host.fills.empty());
    EXPECT_TRUE(host.rowbytesCalls.empty());
}

}  // namespace
