/*
 * Checks frames of pixel memory as a host would hand them out: a description read at fixed byte
 * offsets, line addresses for rows going up or down, and guard bytes around the picture. Each
 * frame is built from a size, a pixel format and row bytes that are either given or chosen by the
 * frame. The tests then write through its line pointers and ask for the first damaged guard byte,
 * where -1 means none. Arguments that cannot describe a frame must raise std::invalid_argument.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "Opalith/FrameHost.h"
#include "Opalith/PPix.h"

namespace {

using opalith::host::Frame;
using opalith::host::kChosenRowBytes;
using opalith::host::kPixelFormatYCbCr32f;
using opalith::host::kPixelFormatYCbCr8;

// Copies the bytes out instead of casting the pointer, so any offset and type can be read without
// alignment or aliasing trouble. The caller must keep offset plus the size of T inside the object.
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
        int32_t askedRowBytes;
        // Expected result. For a chosen row, 17 pixels of 4 bytes are 68 bytes, which need two
        // cache lines; two is even, so a third is added: 192. 720 pixels take 2880 bytes, already
        // 45 lines, and stay as they are.
        int32_t rowBytes;
    };
    // Chosen rows are padded to an odd number of 64-byte cache lines; asked-for
    // ones may be tight, padded or going down in memory.
    const Case cases[] = {
        {1920, 1080, kPixelFormatYCbCr32f, 16, kChosenRowBytes, 30784},
        {1921, 3, kPixelFormatYCbCr32f, 16, kChosenRowBytes, 30784},
        {3840, 2, kPixelFormatYCbCr32f, 16, kChosenRowBytes, 61504},
        {720, 486, kPixelFormatYCbCr8, 4, kChosenRowBytes, 2880},
        {7, 5, kPixelFormatYCbCr8, 4, kChosenRowBytes, 64},
        {16, 5, kPixelFormatYCbCr8, 4, kChosenRowBytes, 64},
        {17, 5, kPixelFormatYCbCr8, 4, kChosenRowBytes, 192},
        {0, 0, kPixelFormatYCbCr8, 4, kChosenRowBytes, 64},
        {1920, 1080, kPixelFormatYCbCr32f, 16, 30720, 30720},
        {7, 5, kPixelFormatYCbCr8, 4, 28, 28},
        {7, 5, kPixelFormatYCbCr8, 4, -28, -28},
        {3, 4, kPixelFormatYCbCr32f, 16, -100, -100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << c.askedRowBytes);
        const Frame frame(c.width, c.height, c.pixelFormat, c.askedRowBytes);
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
    // Five pixels of 16 bytes fill 80 bytes, so 80 is tight and 96 leaves 16 bytes of padding.
    // Only the line's own bytes are written, because padding counts as guard.
    for (int32_t rowBytes : {kChosenRowBytes, 80, 96, -80, -96}) {
        SCOPED_TRACE(rowBytes);
        const Frame frame(5, 3, kPixelFormatYCbCr32f, rowBytes);
        for (int32_t line = 0; line < 3; ++line)
            std::memset(frame.MemoryLine(line), 0, frame.LineBytes());
        EXPECT_EQ(opalith::host::FirstDamagedGuardByte(frame.Handle()), -1);
    }
}

// Storage in address order: kGuardLines guard lines, the memory lines (from line
// 0 up when rows go up, from the last line up when they go down), kGuardLines.
TEST(OpalithFrame, FindsEveryWriteOutsideThePicture) {
    constexpr int32_t kWidth = 5;  // 80 bytes, padded to 128
    constexpr int32_t kHeight = 3;
    constexpr int64_t kRow = 128;
    constexpr int64_t kGuardBytes = opalith::host::kGuardLines * kRow;
    constexpr int32_t kLastGuard = kHeight - 1 + opalith::host::kGuardLines;
    struct Case {
        const char* what;
        int32_t rowBytes;
        int32_t memoryLine;
        int32_t byte;  // from the start of the line
        int64_t expectedOffset;
    };
    const Case cases[] = {
        {"just below line 0", 128, 0, -1, kGuardBytes - 1},
        {"first guard byte", 128, -opalith::host::kGuardLines, 0, 0},
        {"just past a line", 128, 1, 80, kGuardBytes + kRow + 80},
        {"end of the padding", 128, 2, 127, kGuardBytes + 2 * kRow + 127},
        {"just above the last line", 128, 3, 0, kGuardBytes + 3 * kRow},
        {"last guard byte", 128, kLastGuard + 1, -1, 2 * kGuardBytes + 3 * kRow - 1},
        {"going down: past line 0", -128, 0, 80, kGuardBytes + 2 * kRow + 80},
        {"going down: above line 0", -128, -1, 0, kGuardBytes + 3 * kRow},
        {"going down: below the last line", -128, 3, 127, kGuardBytes - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new frame for each case, since damage left from an earlier one at a lower address
        // would be reported first.
        const Frame frame(kWidth, kHeight, kPixelFormatYCbCr32f, c.rowBytes);
        frame.MemoryLine(c.memoryLine)[c.byte] = 0;
        EXPECT_EQ(opalith::host::FirstDamagedGuardByte(frame.Handle()), c.expectedOffset);
    }
}

TEST(OpalithFrame, RejectsWhatCannotBeAFrame) {
    EXPECT_THROW(Frame(4, 4, 0), std::invalid_argument);
    EXPECT_THROW(Frame(4, 4, 0x76757978), std::invalid_argument);  // the 8-bit code byte-swapped
    EXPECT_THROW(Frame(-1, 4, kPixelFormatYCbCr8), std::invalid_argument);
    EXPECT_THROW(Frame(4, -1, kPixelFormatYCbCr8), std::invalid_argument);
    // The width alone fits, but 16 bytes for each pixel do not fit in 32-bit row bytes.
    EXPECT_THROW(Frame(INT32_MAX, 1, kPixelFormatYCbCr32f), std::invalid_argument);
    // Four pixels of 4 bytes need 16, so 15 is one byte short in either direction.
    EXPECT_THROW(Frame(4, 4, kPixelFormatYCbCr8, 15), std::invalid_argument);
    EXPECT_THROW(Frame(4, 4, kPixelFormatYCbCr8, -15), std::invalid_argument);
}

TEST(OpalithFrame, FreeIgnoresNull) {
    const Frame frame(7, 5, kPixelFormatYCbCr8);
    std::memset(frame.MemoryLine(0), 0x11, frame.LineBytes());
    opalith::host::FreeFrame(nullptr);
    // Nothing was freed: the frame that lives keeps its pixels and its guards.
    EXPECT_EQ(frame.Description().width, 7);
    EXPECT_EQ(frame.MemoryLine(0)[frame.LineBytes() - 1], 0x11);
    EXPECT_EQ(opalith::host::FirstDamagedGuardByte(frame.Handle()), -1);
}

}  // namespace
