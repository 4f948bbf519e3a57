/*
 * Exercises a solid-color rectangle fill that takes a destination, signed row bytes, a size and
 * two pixel formats. Single-pixel fills check the conversion from 8-bit video range to float and
 * the unchanged copy within one format. Other tests check that unknown formats, empty sizes and
 * null pointers write nothing. The rectangle tests run format and geometry combinations through
 * one helper, which compares the whole buffer, margins and padding included, with a picture
 * written byte by byte.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Trelvin/FillWithColor.h"

namespace {

// Put into buffers before a call, so that a byte the fill should have left alone shows up when it
// changes.
constexpr uint8_t kSentinel = 0xEE;

// Lays the components out in memory order: Cr, Cb, Y, alpha.
std::array<uint8_t, 16> FloatPixel(float cr, float cb, float y, float alpha) {
    const float values[4] = {cr, cb, y, alpha};
    std::array<uint8_t, 16> bytes;
    std::memcpy(bytes.data(), values, sizeof values);
    return bytes;
}

// Fills a single float pixel and returns its components in memory order. The pixel starts as
// sentinels, so one that was not written cannot pass for a result.
std::array<float, 4> FilledFloats(int32_t colorFormat, const void* color) {
    alignas(16) uint8_t pixel[16];
    std::memset(pixel, kSentinel, sizeof pixel);
    EXPECT_EQ(TRV_FillWithColor(pixel, 16, 1, 1, kTRVFormatYCbCr32f, color, colorFormat),
              kTRVNoError);
    std::array<float, 4> floats;
    std::memcpy(floats.data(), pixel, sizeof pixel);
    return floats;
}

// Compares bit patterns because float equality would take -0.0 for 0.0 and would never accept a
// NaN, even an identical one.
void ExpectSameBits(const std::array<float, 4>& actual, const std::array<float, 4>& expected) {
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(std::bit_cast<uint32_t>(actual[i]), std::bit_cast<uint32_t>(expected[i]))
            << "component " << i << ": " << actual[i] << " instead of " << expected[i];
    }
}

// The first differing byte, so that a failure names its place instead of
// printing two large buffers.
void ExpectSameBytes(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected) {
    // Has to stop here on a mismatch, as the loop indexes both buffers by the size of the first.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (actual[i] != expected[i]) {
            ADD_FAILURE() << "byte " << i << " is " << int{actual[i]} << " instead of "
                          << int{expected[i]};
            return;
        }
    }
}

TEST(FillWithColor, ConvertsVideoRangeAnchorsExactly) {
    struct Case {
        uint32_t color;  // alpha, Y, Cb, Cr from the top byte
        // Cr, Cb, Y, alpha. Chroma is (code - 128) / 224, luma (code - 16) / 219 and alpha code /
        // 255. For 0xFFA12C8E, Cr 0x8E is 142 and gives 14 / 224, Cb 0x2C is 44 and gives -84 /
        // 224, and Y 0xA1 is 161 and gives 145 / 219. Nothing is clamped: luma 7 gives -9 / 219.
        std::array<float, 4> expected;
    };
    const Case cases[] = {
        {0xFF108080, {0.0f, 0.0f, 0.0f, 1.0f}},   // black
        {0xFFEB8080, {0.0f, 0.0f, 1.0f, 1.0f}},   // white
        {0x00108080, {0.0f, 0.0f, 0.0f, 0.0f}},   // transparent black
        {0xFFEBF010, {-0.5f, 0.5f, 1.0f, 1.0f}},  // chroma extremes 16 and 240
        {0xFFA12C8E, {14.0f / 224.0f, -84.0f / 224.0f, 145.0f / 219.0f, 1.0f}},  // 75% yellow
        {0x7F078080, {0.0f, 0.0f, -9.0f / 219.0f, 127.0f / 255.0f}},  // below black, half alpha
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.color);
        ExpectSameBits(FilledFloats(kTRVFormatYCbCr8, &c.color), c.expected);
    }
}

TEST(FillWithColor, CopiesAPixelToItsOwnFormatBitForBit) {
    // Negative zero and a NaN with payload bits would not survive arithmetic or normalizing, only
    // a plain copy.
    const std::array<float, 4> floatColor = {-0.0f, std::bit_cast<float>(0x7FC12345u), 0.3f, 1.0f};
    ExpectSameBits(FilledFloats(kTRVFormatYCbCr32f, floatColor.data()), floatColor);

    const uint32_t color = 0x01F23456;
    uint32_t pixel = 0;
    EXPECT_EQ(TRV_FillWithColor(&pixel, 4, 1, 1, kTRVFormatYCbCr8, &color, kTRVFormatYCbCr8),
              kTRVNoError);
    EXPECT_EQ(pixel, color);
}

TEST(FillWithColor, RefusesUnknownFormatPairsWithoutDrawing) {
    struct Case {
        int32_t destinationFormat;
        int32_t colorFormat;
    };
    const Case cases[] = {
        {kTRVFormatYCbCr8, kTRVFormatYCbCr32f},
        {0, 0},
        {kTRVFormatYCbCr32f, 0},
        {0, kTRVFormatYCbCr8},
        {2062, kTRVFormatYCbCr8},
        {kTRVFormatYCbCr32f, 2828},
    };
    // Sixteen bytes, enough for a color of either format, whichever the call might read.
    const float color[4] = {0.0f, 0.0f, 0.5f, 1.0f};
    for (const Case& c : cases) {
        std::vector<uint8_t> buffer(256, kSentinel);
        EXPECT_NE(
            TRV_FillWithColor(buffer.data(), 64, 4, 4, c.destinationFormat, color, c.colorFormat),
            kTRVNoError)
            << c.destinationFormat << " from " << c.colorFormat;
        ExpectSameBytes(buffer, std::vector<uint8_t>(256, kSentinel));
    }
}

TEST(FillWithColor, DrawsNothingForEmptyOrNegativeSizes) {
    struct Case {
        int32_t width;
        int32_t height;
    };
    const Case cases[] = {
        {0, 4}, {4, 0}, {-1, 4}, {4, -1}, {-4, -4}, {INT32_MIN, 4},
    };
    const uint32_t color = 0xFF108080;
    for (const Case& c : cases) {
        // The destination is the middle of the buffer, so a stray write for a negative size can go
        // 128 bytes either way and still be seen.
        std::vector<uint8_t> buffer(256, kSentinel);
        EXPECT_EQ(TRV_FillWithColor(buffer.data() + 128, 16, c.width, c.height, kTRVFormatYCbCr32f,
                                    &color, kTRVFormatYCbCr8),
                  kTRVNoError)
            << c.width << " x " << c.height;
        ExpectSameBytes(buffer, std::vector<uint8_t>(256, kSentinel));
    }
}

TEST(FillWithColor, RefusesNullPointers) {
    const uint32_t color = 0xFF108080;
    uint32_t pixel = 0;
    EXPECT_EQ(TRV_FillWithColor(nullptr, 4, 1, 1, kTRVFormatYCbCr8, &color, kTRVFormatYCbCr8),
              kTRVNullArgument);
    EXPECT_EQ(TRV_FillWithColor(&pixel, 4, 1, 1, kTRVFormatYCbCr8, nullptr, kTRVFormatYCbCr8),
              kTRVNullArgument);
    // The valid destination must stay untouched when only the color is null.
    EXPECT_EQ(pixel, 0u);
}

// A fill of one rectangle somewhere inside a larger buffer, against the same
// rectangle written pixel by pixel.
struct Geometry {
    std::size_t offset;  // of the first pixel from a 64-byte boundary
    int32_t width;
    int32_t height;
    int32_t padding;  // bytes between the end of one line and the start of the next
    bool bottomUp;    // lines at falling addresses
};

struct Format {
    int32_t destinationFormat;
    int32_t colorFormat;
    // One pixel in colorFormat. It must describe the same color as pixel below, because the
    // expected picture is built from that one alone.
    std::vector<uint8_t> color;
    std::vector<uint8_t> pixel;  // the color in the destination format
};

// Builds the expected buffer first, from the sentinel-filled storage, then runs the fill on the
// storage itself and compares all of it. The height must be at least 1: the last line is found
// with height - 1 in unsigned arithmetic.
void ExpectFillsExactly(const Format& format, const Geometry& g) {
    SCOPED_TRACE(testing::Message()
                 << "offset " << g.offset << ", " << g.width << " x " << g.height << ", padding "
                 << g.padding << (g.bottomUp ? ", bottom-up" : ""));
    const std::size_t lineBytes = g.width * format.pixel.size();
    const std::size_t stride = lineBytes + g.padding;
    const std::size_t margin = 128;
    const std::size_t size = margin + g.offset + g.height * stride + margin;
    // Static, as a megabyte is too much for many stacks. It is 64-byte aligned and the margin is a
    // multiple of 64, so g.offset alone sets the alignment of the first pixel. The largest case
    // here, 20000 lines of 16 + 12 bytes, needs about 560 KB.
    alignas(64) static uint8_t storage[1 << 20];
    ASSERT_LE(size, sizeof storage);
    // The storage is shared by all calls, so what the previous geometry drew has to be wiped
    // first.
    std::memset(storage, kSentinel, size);

    std::vector<uint8_t> expected(storage, storage + size);
    // Runs upward even for bottom-up fills: with one color, the direction changes the order of
    // writing but not the result.
    for (int32_t line = 0; line < g.height; ++line) {
        uint8_t* start = expected.data() + margin + g.offset + line * stride;
        for (std::size_t x = 0; x < lineBytes; ++x)
            start[x] = format.pixel[x % format.pixel.size()];
    }

    const std::size_t lastLine = (g.height - 1) * stride;
    // A bottom-up fill starts at its first line, which has the highest address.
    uint8_t* destination = storage + margin + g.offset + (g.bottomUp ? lastLine : 0);
    // Negating the unsigned stride wraps, and the narrowing cast brings back the negative number:
    // 5 pixels of 4 bytes with 4 bytes of padding give 24, then -24.
    const auto rowBytes = static_cast<int32_t>(g.bottomUp ? -stride : stride);
    EXPECT_EQ(TRV_FillWithColor(destination, rowBytes, g.width, g.height, format.destinationFormat,
                                format.color.data(), format.colorFormat),
              kTRVNoError);
    ExpectSameBytes(std::vector<uint8_t>(storage, storage + size), expected);
}

std::vector<Format> Formats() {
    // The bytes of 0xFFA12C8E in little-endian order, the 75% yellow of the conversion test.
    const std::vector<uint8_t> yellow8 = {0x8E, 0x2C, 0xA1, 0xFF};
    const auto yellowFloat = FloatPixel(14.0f / 224.0f, -84.0f / 224.0f, 145.0f / 219.0f, 1.0f);
    const std::vector<uint8_t> floatBytes(yellowFloat.begin(), yellowFloat.end());
    return {
        {kTRVFormatYCbCr8, kTRVFormatYCbCr8, yellow8, yellow8},
        {kTRVFormatYCbCr32f, kTRVFormatYCbCr8, yellow8, floatBytes},
        {kTRVFormatYCbCr32f, kTRVFormatYCbCr32f, floatBytes, floatBytes},
    };
}

TEST(FillWithColor, FillsEveryPixelOfSmallRectanglesAndNothingElse) {
    // The odd offsets put pixels off even a 4-byte boundary. Widths 16 and 17 in 4-byte pixels are
    // one cache line exactly and one pixel more.
    const std::size_t offsets[] = {0, 1, 3, 4, 8, 12, 16, 20, 36, 48, 60};
    const int32_t widths[] = {1, 2, 3, 4, 5, 7, 16, 17, 33, 100};
    for (const Format& format : Formats()) {
        SCOPED_TRACE(testing::Message()
                     << format.destinationFormat << " from " << format.colorFormat);
        for (std::size_t offset : offsets) {
            for (int32_t width : widths) {
                // Without padding the lines touch, so the rectangle is one unbroken run of memory.
                // The bottom-up call has 4 bytes between lines that must survive.
                ExpectFillsExactly(format, {offset, width, 3, 0, false});
                ExpectFillsExactly(format, {offset, width, 2, 4, true});
            }
        }
    }
}

// Beyond the cache-sized limit the whole cache lines go by streaming stores.
TEST(FillWithColor, FillsEveryPixelOfLargeRectanglesAndNothingElse) {
    const std::size_t offsets[] = {0, 1, 4, 16, 44, 48};
    for (const Format& format : Formats()) {
        SCOPED_TRACE(testing::Message()
                     << format.destinationFormat << " from " << format.colorFormat);
        // Gives lines of 4092 or 4112 bytes. Neither is a multiple of 64, so the lines of one
        // rectangle start at different places within a cache line.
        const auto width = static_cast<int32_t>(format.pixel.size() == 4 ? 1023 : 257);
        for (std::size_t offset : offsets) {
            ExpectFillsExactly(format, {offset, width, 70, 20, false});
            ExpectFillsExactly(format, {offset, width, 66, 0, true});
            // Large by height alone: each line is a single pixel and never holds a whole cache
            // line.
            ExpectFillsExactly(format, {offset, 1, 20000, 12, false});
        }
    }
}

}  // namespace
