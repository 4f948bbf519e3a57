/*
 * Draws frames through the built module into memory prefilled with a sentinel, then checks the
 * pixels that end up there. A test builds a SentinelFrame, wraps it in a FrameRequest, has the
 * module render it and reads the frame back. The expected bytes come from hand-written values,
 * from the layout tables by way of ExpectedPicture, or from recorded checksums. Two line
 * numberings are in play: picture lines count from the top, memory lines from the bottom, so one
 * is height - 1 minus the other. Comparisons are made on raw bytes, so a float that differs in its
 * last bit fails.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "BarsLayouts.h"
#include "HostRecords.h"
#include "ImportSelector.h"
#include "RecordBytes.h"
#include "SentinelFrame.h"
#include "TheModule.h"

namespace {

using testsupport::ByValue;
using testsupport::TheModule;
using videotest::SentinelFrame;

using Pixel = std::vector<uint8_t>;

// Format and size are passed apart from the frame so that a test can ask for something the frame
// is not, such as an unknown format or a negative width. The seed sets the bytes outside the four
// assigned fields, so those fields have to be written after the pattern.
FrameRequest MakeRequest(const SentinelFrame& frame, uint32_t pixelFormat, int32_t width,
                         int32_t height, uint8_t seed = 0xA5) {
    auto request = testsupport::Patterned<FrameRequest>(seed);
    request.frameWidth = width;
    request.frameHeight = height;
    request.pixelFormat = pixelFormat;
    request.frameHandle = frame.Handle();
    return request;
}

// Asks for exactly the format and size the frame was created with. Tests that need a mismatch, or
// need to look at the request afterwards, call MakeRequest themselves.
int32_t Render(const SentinelFrame& frame) {
    const PPixDescription& d = frame.Description();
    FrameRequest request = MakeRequest(frame, d.pixelFormat, d.width, d.height);
    return TheModule().RenderFrame(request);
}

// Lowest byte first, which is the order Cr, Cb, Y, alpha in memory: 0xFFB48080 becomes 80 80 B4
// FF.
Pixel Bytes8(uint32_t color) {
    return {static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 8),
            static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 24)};
}

Pixel Floats(float cr, float cb, float y, float alpha) {
    const float values[4] = {cr, cb, y, alpha};
    // The floats are copied out as bytes so that both formats share the Pixel type and compare bit
    // for bit; 0.0 and -0.0 would count as different.
    const auto* bytes = reinterpret_cast<const uint8_t*>(values);
    return {bytes, bytes + sizeof values};
}

// A table colour as the image library writes it into a float frame.
Pixel FloatsOf(uint32_t color) {
    // Shifts 0, 8, 16 and 24 pick Cr, Cb, Y and alpha. For 0xFFB48080 the chroma is (128 - 128) /
    // 224 = 0, the luma (180 - 16) / 219, about 0.749, and alpha 255 / 255 = 1. The arithmetic
    // stays in single precision because the result must match to the bit.
    const auto component = [color](int shift) {
        return static_cast<float>((color >> shift) & 0xFF);
    };
    return Floats((component(0) - 128.0f) / 224.0f, (component(8) - 128.0f) / 224.0f,
                  (component(16) - 16.0f) / 219.0f, component(24) / 255.0f);
}

const Pixel kWhite100Float = Floats(0.0f, 0.0f, 1.0f, 1.0f);

// The first pixel of `memoryLine` in columns [x0, x1) that is not `expected`.
void ExpectRun(const SentinelFrame& frame, int32_t memoryLine, int32_t x0, int32_t x1,
               const Pixel& expected) {
    const int32_t pictureLine = frame.Description().height - 1 - memoryLine;
    for (int32_t x = x0; x < x1; ++x) {
        if (frame.PixelAt(x, pictureLine) != expected) {
            ADD_FAILURE() << "column " << x << " of memory line " << memoryLine;
            return;
        }
    }
}

TEST(FrameRenderer, Float1080pGreyPanelFillsTheBottomOfMemory) {
    const SentinelFrame frame(1920, 1080, PixelFormatYCbCr32f);
    ASSERT_EQ(Render(frame), status::kDone);
    const Pixel grey40 = FloatsOf(barcolor::kGrey40);
    for (int32_t memoryLine : {451, 452, 1000, 1079}) ExpectRun(frame, memoryLine, 0, 240, grey40);
    EXPECT_EQ(frame.PixelAt(240, 0), FloatsOf(barcolor::kWhite75));
    EXPECT_EQ(frame.PixelAt(0, 1080 - 1 - 450), FloatsOf(barcolor::kCyan100));  // memory line 450
}

TEST(FrameRenderer, Float1080pRampRisesBy1Over1028PerColumnUpToWhite) {
    const SentinelFrame frame(1920, 1080, PixelFormatYCbCr32f);
    ASSERT_EQ(Render(frame), status::kDone);
    // The step is rounded to float first and then multiplied by the column index. Dividing i by
    // 1028 directly could round differently in the last bit and fail the byte comparison.
    const auto step = static_cast<float>(1.0 / 1028.0);
    for (int32_t memoryLine : {270, 300, 359}) {
        SCOPED_TRACE(testing::Message() << "memory line " << memoryLine);
        const int32_t pictureLine = 1079 - memoryLine;
        for (int32_t i = 0; i < 1028; ++i) {
            const Pixel expected = Floats(0.0f, 0.0f, static_cast<float>(i) * step, 1.0f);
            if (frame.PixelAt(445 + i, pictureLine) != expected) {
                ADD_FAILURE() << "column " << 445 + i;
                break;
            }
        }
        EXPECT_EQ(frame.PixelAt(444, pictureLine), FloatsOf(barcolor::kPlusQ));
        // The ramp covers columns 445 to 1472 and reaches only 1027/1028 there. Column 1473
        // already belongs to the next rectangle, which must be full white.
        EXPECT_EQ(frame.PixelAt(1473, pictureLine), kWhite100Float);
    }
    // The lines just outside the ramp's band.
    EXPECT_EQ(frame.PixelAt(445, 719), FloatsOf(barcolor::kWhite75));
    EXPECT_EQ(frame.PixelAt(445, 810), FloatsOf(barcolor::kBlack));
}

TEST(FrameRenderer, EightBit486LinesFirstBarAndCastellations) {
    const SentinelFrame frame(720, 486, PixelFormatYCbCr8);
    ASSERT_EQ(Render(frame), status::kDone);
    // Picture lines 0 to 319 are memory lines 485 down to 166.
    for (int32_t memoryLine : {166, 300, 485}) {
        // Bytes are Cr, Cb, Y, alpha, so this is neutral chroma with luma 180. Column 102 is the
        // first of the second bar.
        ExpectRun(frame, memoryLine, 0, 102, Pixel{0x80, 0x80, 0xB4, 0xFF});
        EXPECT_EQ(frame.PixelAt(102, 485 - memoryLine), (Pixel{0x8E, 0x2C, 0xA1, 0xFF}));
    }
    // The castellations, picture lines 320 to 363, begin with 75% blue.
    for (int32_t memoryLine : {122, 165}) {
        ExpectRun(frame, memoryLine, 0, 102, Pixel{0x72, 0xD4, 0x23, 0xFF});
        ExpectRun(frame, memoryLine, 102, 205, Pixel{0x80, 0x80, 0x10, 0xFF});
    }
    EXPECT_EQ(frame.PixelAt(0, 364), (Pixel{0x61, 0x9C, 0x3A, 0xFF}));  // -I
}

// The picture as the tables define it, top line first: every pixel in the
// colour of the one rectangle that contains it. Fails if a pixel lies in none
// or in two.
std::vector<uint8_t> ExpectedPicture(uint32_t pixelFormat, int32_t width, int32_t height) {
    const bool isFloat = pixelFormat == PixelFormatYCbCr32f;
    const BarsLayout& layout = isFloat ? BarsLayoutFloat : BarsLayout8Bit;
    const std::size_t pixelBytes = isFloat ? 16 : 4;
    std::vector<uint8_t> picture(std::size_t(width) * height * pixelBytes);
    std::vector<uint8_t> covered(std::size_t(width) * height);
    // The cast drops the fraction, so neighbouring rectangles that share a fraction also share an
    // edge, with no gap or overlap. At small sizes both edges of a rectangle can coincide, for
    // instance 1 x 0.25 and 1 x 0.75 both give 0, and it then holds no pixels.
    const auto edge = [](int32_t size, double fraction) {
        return static_cast<int32_t>(static_cast<double>(size) * fraction);
    };
    for (const BarRect& row : layout) {
        // A row whose bottom is 0 ends the table; the entries from there on are not rectangles.
        if (row.bottom == 0.0) break;
        const int32_t x0 = edge(width, row.left), x1 = edge(width, row.right);
        const int32_t y0 = edge(height, row.top), y1 = edge(height, row.bottom);
        // For a rectangle of width 0 this divides by zero and gives infinity, but the column loop
        // then has no passes and the value goes unused.
        const auto step = static_cast<float>(1.0 / (x1 - x0));
        for (int32_t y = y0; y < y1; ++y) {
            for (int32_t x = x0; x < x1; ++x) {
                // Only the float format turns kRampColor into a gradient. In the 8-bit format the
                // row's colour word is copied as it is, like that of a flat rectangle.
                const Pixel pixel = !isFloat ? Bytes8(row.color)
                                    : row.color == kRampColor
                                        ? Floats(0, 0, static_cast<float>(x - x0) * step, 1)
                                        : FloatsOf(row.color);
                const std::size_t index = std::size_t(y) * width + x;
                std::memcpy(&picture[index * pixelBytes], pixel.data(), pixelBytes);
                ++covered[index];
            }
        }
    }
    // Later rows overwrite earlier ones in the picture, so an overlap would be invisible there;
    // the counts reveal it. Only the first bad pixel is reported, and the picture is still
    // returned.
    for (std::size_t i = 0; i < covered.size(); ++i) {
        if (covered[i] != 1) {
            ADD_FAILURE() << "pixel " << i % width << ", " << i / width << " lies in "
                          << int{covered[i]} << " rectangles";
            break;
        }
    }
    return picture;
}

struct FrameSize {
    int32_t width;
    int32_t height;
};

// How the host lays out the lines of a frame.
enum class Rows { Chosen, Tight, Ragged, Downward };

// For 7 pixels of 4 bytes the tight distance is 28, the ragged one 32 and the downward one -92. A
// negative distance puts each following memory line at a lower address.
int32_t RowBytesFor(Rows rows, int32_t width, uint32_t pixelFormat) {
    const int32_t tight = width * opalith::host::BytesPerPixel(pixelFormat);
    switch (rows) {
        case Rows::Chosen: return opalith::host::kChosenRowBytes;
        case Rows::Tight: return tight;
        case Rows::Ragged: return tight + 4;  // float lines off their 16-byte alignment
        case Rows::Downward: return -(tight + 64);
    }
    return 0;
}

// The parameters are the pixel format, the frame size and the distance between lines.
class EveryPixel : public testing::TestWithParam<std::tuple<uint32_t, FrameSize, Rows>> {};

TEST_P(EveryPixel, EndsInTheColourOfItsRectangle) {
    const auto [pixelFormat, size, rows] = GetParam();
    const SentinelFrame frame(size.width, size.height, pixelFormat,
                              RowBytesFor(rows, size.width, pixelFormat));
    ASSERT_EQ(Render(frame), status::kDone);

    const std::vector<uint8_t> expected = ExpectedPicture(pixelFormat, size.width, size.height);
    const std::size_t lineBytes = frame.LineBytes();
    // LineBytes counts the pixels of a line without the padding after them, so dividing by the
    // width gives the pixel size: 28 / 7 = 4. The expected picture is packed the same way, line y
    // starting at y * lineBytes.
    const std::size_t pixelBytes = lineBytes / size.width;
    for (int32_t y = 0; y < size.height; ++y) {
        const uint8_t* actual = frame.PictureLine(y);
        const uint8_t* wanted = &expected[y * lineBytes];
        if (std::memcmp(actual, wanted, lineBytes) == 0) continue;
        // The search needs no bound, because the whole line was just found to differ and some
        // pixel in it must stop the loop.
        std::size_t x = 0;
        while (std::memcmp(actual + x * pixelBytes, wanted + x * pixelBytes, pixelBytes) == 0) ++x;
        ADD_FAILURE() << "first wrong pixel: column " << x << " of picture line " << y;
        break;
    }
    // Comparing pixels cannot show a write that landed outside the picture; the guard bytes can,
    // and -1 means that none was changed.
    EXPECT_EQ(opalith::host::FirstDamagedGuardByte(frame.Handle()), -1);
}

std::string CaseName(const testing::TestParamInfo<EveryPixel::ParamType>& info) {
    const auto& [pixelFormat, size, rows] = info.param;
    // Indexed by the value of Rows, so the order must follow the enumerators. Test names must be
    // unique within a suite and may hold only letters, digits and underscores.
    const char* const rowNames[] = {"", "_tight", "_ragged", "_downward"};
    return std::string(pixelFormat == PixelFormatYCbCr8 ? "YCbCr8_" : "YCbCr32f_") +
           std::to_string(size.width) + "x" + std::to_string(size.height) +
           rowNames[static_cast<int>(rows)];
}

// The tiny and one-pixel-wide sizes collapse many rectangles to nothing, and the odd sizes make
// edges fall between pixels. One row distance keeps this at 2 x 10 = 20 cases.
INSTANTIATE_TEST_SUITE_P(
    BothFormats, EveryPixel,
    testing::Combine(testing::Values(PixelFormatYCbCr8, PixelFormatYCbCr32f),
                     testing::Values(FrameSize{1, 1}, FrameSize{2, 2}, FrameSize{3, 3},
                                     FrameSize{7, 5}, FrameSize{5, 7}, FrameSize{1, 100},
                                     FrameSize{100, 1}, FrameSize{720, 486}, FrameSize{1920, 1080},
                                     FrameSize{1921, 1081}),
                     testing::Values(Rows::Chosen)),
    CaseName);

// Whatever the distance between lines, and in whichever direction they go.
INSTANTIATE_TEST_SUITE_P(
    RowDistances, EveryPixel,
    testing::Combine(testing::Values(PixelFormatYCbCr8, PixelFormatYCbCr32f),
                     testing::Values(FrameSize{1, 1}, FrameSize{7, 5}, FrameSize{721, 487}),
                     testing::Values(Rows::Tight, Rows::Ragged, Rows::Downward)),
    CaseName);

// The frames of the host's usual sizes, whole, against checksums recorded from
// frames found correct pixel by pixel above and matched by a separate rendering
// of the two tables.
TEST(FrameRenderer, DefaultFramesMatchTheirGoldenChecksums) {
    struct Case {
        uint32_t pixelFormat;
        FrameSize size;
        uint64_t checksum;
    };
    const Case cases[] = {
        {PixelFormatYCbCr32f, {1920, 1080}, 0xa00a676fde10ca55},
        {PixelFormatYCbCr8, {720, 486}, 0xf2bcc3471c1dfda5},
    };
    for (const Case& c : cases) {
        const SentinelFrame frame(c.size.width, c.size.height, c.pixelFormat);
        ASSERT_EQ(Render(frame), status::kDone);
        // A mismatch prints the checksum found. The size is streamed before std::hex so that it
        // stays decimal.
        EXPECT_EQ(frame.PictureChecksum(), c.checksum)
            << c.size.width << " x " << c.size.height << std::hex << " gives 0x"
            << frame.PictureChecksum();
    }
}

TEST(FrameRenderer, UnknownPixelFormatsAreUnsupportedAndDrawNothing) {
    const uint32_t formats[] = {
        0, 0x76757978 /* 8-bit code byte-swapped */, 0x37785557, 0xFFFFFFFF, 2061, 2829};
    for (uint32_t pixelFormat : formats) {
        SCOPED_TRACE(testing::Message() << std::hex << pixelFormat);
        // The frame itself is a real one of the requested size, so only the format is wrong and
        // any drawing would overwrite the sentinel.
        const SentinelFrame frame(16, 8, PixelFormatYCbCr32f);
        FrameRequest request = MakeRequest(frame, pixelFormat, 16, 8);
        EXPECT_EQ(TheModule().RenderFrame(request), status::kUnsupported);
        EXPECT_TRUE(frame.AllSentinel());
        EXPECT_EQ(opalith::host::FirstDamagedGuardByte(frame.Handle()), -1);
    }
}

// A frame without pixels: nothing to draw, and edges computed from a negative
// size would lie outside the memory.
TEST(FrameRenderer, EmptyOrNegativeFramesDrawNothing) {
    // In {-16, -8} the product is positive, so a test of the area alone would let it through; each
    // dimension has to be checked. INT32_MIN covers the extreme, which has no positive counterpart
    // in 32 bits.
    const FrameSize sizes[] = {
        {0, 8}, {16, 0}, {0, 0}, {-1, 8}, {16, -1}, {-16, -8}, {INT32_MIN, 8}, {16, INT32_MIN},
    };
    for (uint32_t pixelFormat : {PixelFormatYCbCr8, PixelFormatYCbCr32f}) {
        for (const FrameSize& size : sizes) {
            SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
            // The memory stays 16 x 8 whatever the request claims, so stray writes have a sentinel
            // or guard to hit. The expected status is kDone, since an empty frame in a known
            // format is not an error.
            const SentinelFrame frame(16, 8, pixelFormat);
            FrameRequest request = MakeRequest(frame, pixelFormat, size.width, size.height);
            EXPECT_EQ(TheModule().RenderFrame(request), status::kDone);
            EXPECT_TRUE(frame.AllSentinel());
            EXPECT_EQ(opalith::host::FirstDamagedGuardByte(frame.Handle()), -1);
        }
    }
}

// The host's bytes around the four fields carry, among others, the requested
// time; two requests that differ there get the same frame and keep their bytes.
TEST(FrameRenderer, FramesForDifferentTimesAreIdentical) {
    for (const FrameSize size : {FrameSize{1920, 1080}, FrameSize{720, 486}}) {
        for (uint32_t pixelFormat : {PixelFormatYCbCr8, PixelFormatYCbCr32f}) {
            const SentinelFrame first(size.width, size.height, pixelFormat);
            const SentinelFrame second(size.width, size.height, pixelFormat);
            FrameRequest a = MakeRequest(first, pixelFormat, size.width, size.height, 0x11);
            FrameRequest b = MakeRequest(second, pixelFormat, size.width, size.height, 0x7C);
            // Copies taken before rendering let ExpectUntouched show whether the module wrote into
            // the request.
            const FrameRequest aBefore = a, bBefore = b;
            ASSERT_EQ(TheModule().RenderFrame(a), status::kDone);
            ASSERT_EQ(TheModule().RenderFrame(b), status::kDone);
            testsupport::ExpectUntouched(aBefore, a);
            testsupport::ExpectUntouched(bBefore, b);
            for (int32_t line = 0; line < size.height; ++line) {
                ASSERT_EQ(
                    std::memcmp(first.MemoryLine(line), second.MemoryLine(line), first.LineBytes()),
                    0)
                    << "memory line " << line;
            }
        }
    }
}

}  // namespace
