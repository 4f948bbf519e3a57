// The picture kept from frame to frame: a frame that differs anywhere, in one
// pixel or one stripe of lines, is no repeat, and the picture is the new
// frame's, code for code.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "Base/ClipPictures.h"
#include "HostRecords.h"
#include "Media/FrameToPicture422.h"
#include "Media/MediaError.h"
#include "Media/Picture422.h"
#include "Media/RepeatedFrames.h"

namespace {

using barsandtone::FramePixels;
using barsandtone::YCbCrMatrix;
using barsandtone::media::MediaError;
using barsandtone::media::Picture422;
using barsandtone::media::RepeatedFrames;
using barsandtone::media::UpdatePictureLines;

// 2160 lines: the frame is read in four stripes (lines 0, 540, 1080 and 1620 on).
constexpr int32_t kWidth = 3840;
constexpr int32_t kHeight = 2160;

// A frame in the module's 8-bit format (Cr, Cb, Y, alpha), bottom line first
// in memory, its lines padded as a host pads them; all black.
struct Frame8 {
    static constexpr int64_t kRowBytes = kWidth * 4 + 64;
    std::vector<std::byte> memory =
        std::vector<std::byte>(static_cast<std::size_t>(kRowBytes * kHeight));

    Frame8() {
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) Set(x, y, 128, 128, 16);
        }
    }
    void Set(int32_t x, int32_t line, uint8_t cr, uint8_t cb, uint8_t luma) {
        std::byte* pixel = memory.data() + (kHeight - 1 - line) * kRowBytes + x * 4;
        pixel[0] = std::byte{cr};
        pixel[1] = std::byte{cb};
        pixel[2] = std::byte{luma};
        pixel[3] = std::byte{255};
    }
    FramePixels Pixels() const {
        return {memory.data(), kRowBytes,         kWidth,
                kHeight,       PixelFormatYCbCr8, static_cast<std::size_t>(kWidth) * 4};
    }
};

// Pixels [x, x + pixels) of `lines` lines from `line` set to one colour.
struct Patch {
    std::string name;
    int32_t x, line, pixels, lines;
    uint8_t cr, cb, luma;
};

void PrintTo(const Patch& patch, std::ostream* out) {
    *out << patch.name;
}

// Video-range 8-bit codes are the 10-bit ones divided by 4, and a 4:2:2
// chroma sample is its pair's average: what the picture holds, by hand.
Picture422 ExpectedPicture(const Patch& patch) {
    Picture422 picture(kWidth, kHeight);
    for (int32_t line = patch.line; line < patch.line + patch.lines; ++line) {
        for (int32_t x = patch.x; x < patch.x + patch.pixels; ++x) {
            picture.y[picture.LumaIndex(x, line)] = static_cast<uint16_t>(4 * patch.luma);
            const auto pairShare = [&](uint8_t code) {
                // The pair's other pixel is black (code 128) unless the patch holds it too.
                const int32_t other = x % 2 == 0 ? x + 1 : x - 1;
                const bool both = other >= patch.x && other < patch.x + patch.pixels;
                return static_cast<uint16_t>(both ? 4 * code : 2 * (code + 128));
            };
            picture.cb[picture.ChromaIndex(x, line)] = pairShare(patch.cb);
            picture.cr[picture.ChromaIndex(x, line)] = pairShare(patch.cr);
        }
    }
    return picture;
}

class RepeatedFramesPatch : public testing::TestWithParam<Patch> {};

TEST_P(RepeatedFramesPatch, IsNoRepeatAndIsTheNewFramesPictureCodeForCode) {
    const Patch& patch = GetParam();
    const Frame8 black;
    Frame8 patched;
    for (int32_t line = patch.line; line < patch.line + patch.lines; ++line) {
        for (int32_t x = patch.x; x < patch.x + patch.pixels; ++x) {
            patched.Set(x, line, patch.cr, patch.cb, patch.luma);
        }
    }
    RepeatedFrames frames;
    bool repeats = true;
    EXPECT_EQ(frames.PictureOf(black.Pixels(), YCbCrMatrix::kBt601, &repeats),
              Picture422(kWidth, kHeight));
    EXPECT_FALSE(repeats) << "the first frame";
    frames.PictureOf(black.Pixels(), YCbCrMatrix::kBt601, &repeats);
    EXPECT_TRUE(repeats) << "black again";

    EXPECT_EQ(frames.PictureOf(patched.Pixels(), YCbCrMatrix::kBt601, &repeats),
              ExpectedPicture(patch));
    EXPECT_FALSE(repeats) << "the patched frame after black";
    EXPECT_EQ(frames.PictureOf(patched.Pixels(), YCbCrMatrix::kBt601, &repeats),
              ExpectedPicture(patch));
    EXPECT_TRUE(repeats) << "the patched frame again";

    EXPECT_EQ(frames.PictureOf(black.Pixels(), YCbCrMatrix::kBt601, &repeats),
              Picture422(kWidth, kHeight));
    EXPECT_FALSE(repeats) << "black after the patched frame";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Patches, RepeatedFramesPatch, testing::Values(
    //     name                      x     line  pixels lines  Cr   Cb   Y
    Patch{"TopLeftPixel",            0,    0,    2,     1,     128, 128, 235},
    Patch{"BottomRightPixel",        3838, 2159, 2,     1,     128, 128, 17},
    Patch{"FirstLineOfAStripe",      1000, 540,  2,     1,     128, 128, 126},
    Patch{"LastLineOfAStripe",       6,    1619, 2,     1,     128, 128, 126},
    Patch{"LastLineOfTheFirstStripe", 3000, 539, 2,     1,     128, 128, 126},
    Patch{"InsideAStripe",           2000, 777,  2,     1,     128, 128, 126},
    // Lines alike but unlike the black above them: the lower ones take the
    // codes of the first, not those of the line above it.
    Patch{"WholeLinesAlike",         0,    100,  3840,  3,     200, 60,  180},
    Patch{"AWholeStripe",            0,    1080, 3840,  540,   100, 150, 50},
    // One pixel of a pair, its chroma alone: (240 + 128) / 2 for Cb.
    Patch{"ChromaOfOnePixel",        1235, 1700, 1,     1,     128, 240, 16},
    Patch{"LumaOfOnePixel",          1235, 1701, 1,     1,     128, 128, 20}),
    [](const testing::TestParamInfo<Patch>& info) { return info.param.name; });
// clang-format on

TEST(RepeatedFrames, AFrameOfAnotherSizeIsNoRepeatAndARefusedOneNeverMakesOne) {
    constexpr int32_t kSmall = 4;
    std::vector<float> floats(kSmall * 2 * 4);
    for (std::size_t p = 0; p < floats.size(); p += 4) floats[p + 2] = 1.0f;  // white
    const FramePixels white{reinterpret_cast<const std::byte*>(floats.data()),
                            kSmall * 16,
                            kSmall,
                            2,
                            PixelFormatYCbCr32f,
                            kSmall * 16};
    const Frame8 black;
    RepeatedFrames frames;
    bool repeats = true;
    EXPECT_EQ(frames.PictureOf(white, YCbCrMatrix::kBt709, &repeats).y,
              std::vector<uint16_t>(kSmall * 2, 940));
    EXPECT_FALSE(repeats);
    frames.PictureOf(black.Pixels(), YCbCrMatrix::kBt709, &repeats);
    EXPECT_FALSE(repeats) << "another size";

    // Refused before anything is written: the picture is still black's.
    FramePixels unknown = black.Pixels();
    unknown.pixelFormat = 0;
    EXPECT_THROW(frames.PictureOf(unknown, YCbCrMatrix::kBt709, &repeats), MediaError);
    EXPECT_EQ(frames.PictureOf(black.Pixels(), YCbCrMatrix::kBt709, &repeats),
              Picture422(kWidth, kHeight));
    EXPECT_TRUE(repeats) << "black after a refused frame of its size";
    // A refused frame of another size leaves nothing to repeat.
    FramePixels odd = white;
    odd.width = 3;
    EXPECT_THROW(frames.PictureOf(odd, YCbCrMatrix::kBt709, &repeats), MediaError);
    frames.PictureOf(black.Pixels(), YCbCrMatrix::kBt709, &repeats);
    EXPECT_FALSE(repeats) << "black after a refused frame of another size";
}

TEST(RepeatedFrames, LinesOutsideThePictureOrAPictureOfAnotherSizeAreRefused) {
    const Frame8 black;
    Picture422 picture(kWidth, kHeight);
    EXPECT_THROW(UpdatePictureLines(black.Pixels(), YCbCrMatrix::kBt601, -1, 4, picture),
                 MediaError);
    EXPECT_THROW(UpdatePictureLines(black.Pixels(), YCbCrMatrix::kBt601, 0, kHeight + 1, picture),
                 MediaError);
    Picture422 smaller(kWidth, kHeight - 2);
    EXPECT_THROW(UpdatePictureLines(black.Pixels(), YCbCrMatrix::kBt601, 0, 1, smaller),
                 MediaError);
}

}  // namespace
