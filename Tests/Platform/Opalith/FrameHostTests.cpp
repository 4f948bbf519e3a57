#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "Opalith/FrameHost.h"
#include "Opalith/PPix.h"

namespace {

using opalith::host::Frame;
using opalith::host::kPixelFormatYCbCr32f;
using opalith::host::kPixelFormatYCbCr8;

template <class T>
T ReadAt(const void* base, std::size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const uint8_t*>(base) + offset, sizeof value);
    return value;
}

TEST(OpalithFrame, DescribesItsPixelMemoryAtTheHostsOffsets) {
    struct Case {
        int32_t width;
        int32_t height;
        uint32_t pixelFormat;
        int32_t bytesPerPixel;
        int32_t rowBytes;  // lines padded to 64 bytes
    };
    const Case cases[] = {
        {1920, 1080, kPixelFormatYCbCr32f, 16, 30720},
        {1921,    3, kPixelFormatYCbCr32f, 16, 30784},
        { 720,  486,   kPixelFormatYCbCr8,  4,  2880},
        {   7,    5,   kPixelFormatYCbCr8,  4,    64},
        {   0,    0,   kPixelFormatYCbCr8,  4,    64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const Frame frame(c.width, c.height, c.pixelFormat);
        const PPixDescription* description = *frame.Handle();
        EXPECT_EQ(ReadAt<int32_t>(description, 0), c.width);
        EXPECT_EQ(ReadAt<int32_t>(description, 4), c.height);
        EXPECT_EQ(ReadAt<uint32_t>(description, 8), c.pixelFormat);
        EXPECT_EQ(ReadAt<int32_t>(description, 12), c.bytesPerPixel);
        EXPECT_EQ(ReadAt<int32_t>(description, 32), c.rowBytes);
        EXPECT_EQ(ppixGetRowbytes(frame.Handle()), c.rowBytes);
        auto* pixels = ReadAt<uint8_t*>(description, 24);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(pixels) % 64, 0u);
        EXPECT_EQ(frame.MemoryLine(0), pixels);
        if (c.height > 0) {
            EXPECT_EQ(frame.PictureLine(0), pixels + std::ptrdiff_t{c.height - 1} * c.rowBytes);
        }
        EXPECT_EQ(opalith::host::FirstDamagedGuardByte(frame.Handle()), -1);
    }
}

TEST(OpalithFrame, PictureBytesAreFreeToWrite) {
    const Frame frame(5, 3, kPixelFormatYCbCr32f);
    for (int32_t line = 0; line < 3; ++line)
        std::memset(frame.MemoryLine(line), 0, frame.LineBytes());
    EXPECT_EQ(opalith::host::FirstDamagedGuardByte(frame.Handle()), -1);
}

// Storage: kGuardLines lines below memory line 0, the lines, kGuardLines above.
TEST(OpalithFrame, FindsEveryWriteOutsideThePicture) {
    constexpr int32_t kWidth = 5;  // 80 bytes, padded to 128
    constexpr int32_t kHeight = 3;
    constexpr int64_t kRowBytes = 128;
    constexpr int64_t kGuardBytes = opalith::host::kGuardLines * kRowBytes;
    struct Case {
        const char* what;
        int32_t memoryLine;
        int32_t byte;  // from the start of the line
        int64_t expectedOffset;
    };
    const Case cases[] = {
        {       "just below line 0",                              0,  -1,kGuardBytes - 1                                                                         },
        {        "first guard byte",    -opalith::host::kGuardLines,   0,                                 0},
        {        "just past a line",                              1,  80,      kGuardBytes + kRowBytes + 80},
        {      "end of the padding",                              2, 127, kGuardBytes + 2 * kRowBytes + 127},
        {"just above the last line",                              3,   0,       kGuardBytes + 3 * kRowBytes},
        {         "last guard byte", 3 + opalith::host::kGuardLines,  -1,
         2 * kGuardBytes + 3 * kRowBytes - 1                                                               },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Frame frame(kWidth, kHeight, kPixelFormatYCbCr32f);
        ASSERT_EQ(frame.Description().rowBytes, kRowBytes);
        frame.MemoryLine(c.memoryLine)[c.byte] = 0;
        EXPECT_EQ(opalith::host::FirstDamagedGuardByte(frame.Handle()), c.expectedOffset);
    }
}

TEST(OpalithFrame, RejectsWhatCannotBeAFrame) {
    EXPECT_THROW(Frame(4, 4, 0), std::invalid_argument);
    EXPECT_THROW(Frame(4, 4, 0x76757978), std::invalid_argument);  // the 8-bit code byte-swapped
    EXPECT_THROW(Frame(-1, 4, kPixelFormatYCbCr8), std::invalid_argument);
    EXPECT_THROW(Frame(4, -1, kPixelFormatYCbCr8), std::invalid_argument);
    EXPECT_THROW(Frame(INT32_MAX, 1, kPixelFormatYCbCr32f), std::invalid_argument);
}

TEST(OpalithFrame, FreeIgnoresNull) {
    opalith::host::FreeFrame(nullptr);
}

}  // namespace
