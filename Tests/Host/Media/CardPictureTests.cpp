// The pictures the leader draws itself (slate, countdown, flash): drawn in
// R′G′B′ and coded through the same steps as the module's frames.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Media/CountdownPicture.h"
#include "Media/SlatePicture.h"
#include "Media/YCbCrEncoding.h"

namespace {

using namespace barsandtone;
using namespace barsandtone::media;

struct RgbCase {
    const char* colour;
    double r, g, b;
    uint16_t y, cb, cr;  // BT.709 10-bit codes (SMPTE RP 219's 75 % bars)
};

// R′G′B′ coded as BT.601 and then into BT.709 lands on the published codes.
TEST(CardPictures, RgbIsCodedThroughBt601IntoThePublishedBt709Codes) {
    // clang-format off
    constexpr RgbCase kCases[] = {
        {"75% white",   0.75, 0.75, 0.75, 721, 512, 512},
        {"75% yellow",  0.75, 0.75, 0.0,  674, 176, 543},
        {"75% cyan",    0.0,  0.75, 0.75, 581, 589, 176},
        {"75% green",   0.0,  0.75, 0.0,  534, 253, 207},
        {"75% magenta", 0.75, 0.0,  0.75, 251, 771, 817},
        {"75% red",     0.75, 0.0,  0.0,  204, 435, 848},
        {"75% blue",    0.0,  0.0,  0.75, 111, 848, 481},
        {"white",       1.0,  1.0,  1.0,  940, 512, 512},
        {"black",       0.0,  0.0,  0.0,   64, 512, 512},
    };
    // clang-format on
    for (const RgbCase& c : kCases) {
        SCOPED_TRACE(c.colour);
        const Codes10 codes = Encode10(Bt601FromRgb(c.r, c.g, c.b), YCbCrMatrix::kBt709);
        EXPECT_EQ(codes.y, c.y);
        EXPECT_EQ(codes.cb, c.cb);
        EXPECT_EQ(codes.cr, c.cr);
    }
}

TEST(CardPictures, TheFlashIsWhiteAllOver) {
    for (const YCbCrMatrix matrix : {YCbCrMatrix::kBt601, YCbCrMatrix::kBt709}) {
        const Picture422 flash = DrawFlash(64, 36, matrix);
        EXPECT_TRUE(
            std::all_of(flash.y.begin(), flash.y.end(), [](uint16_t y) { return y == 940; }));
        EXPECT_TRUE(
            std::all_of(flash.cb.begin(), flash.cb.end(), [](uint16_t c) { return c == 512; }));
        EXPECT_TRUE(
            std::all_of(flash.cr.begin(), flash.cr.end(), [](uint16_t c) { return c == 512; }));
    }
}

bool Legal(const Picture422& picture) {
    const auto [lowY, highY] = std::minmax_element(picture.y.begin(), picture.y.end());
    const auto chromaLegal = [](const std::vector<uint16_t>& chroma) {
        return std::all_of(chroma.begin(), chroma.end(),
                           [](uint16_t c) { return c >= 64 && c <= 960; });
    };
    return *lowY >= 64 && *highY <= 940 && chromaLegal(picture.cb) && chromaLegal(picture.cr);
}

// Legal levels whatever is drawn: long values, scripts beyond Latin, a tiny
// raster where the type cannot shrink enough.
TEST(CardPictures, SlatesAndCountdownsKeepToLegalLevels) {
    const std::vector<SlateField> fields = {
        {"Title", "Северное сияние — Βόρειο σέλας"},
        {"Notes", std::string(400, 'W')},
        {"", ""},
    };
    for (const auto& [width, height] :
         {std::pair{1280, 720}, std::pair{720, 576}, std::pair{16, 8}}) {
        SCOPED_TRACE(width);
        const Picture422 slate =
            DrawSlate(fields, "Programme in 9 s", width, height, YCbCrMatrix::kBt709);
        EXPECT_TRUE(Legal(slate));
        EXPECT_NE(*std::max_element(slate.y.begin(), slate.y.end()),
                  *std::min_element(slate.y.begin(), slate.y.end()));
        EXPECT_TRUE(Legal(DrawCountdown(10, 0.5, width, height, YCbCrMatrix::kBt601)));
    }
    // The hand sweeps: the same numeral later in its second is another picture.
    EXPECT_NE(DrawCountdown(5, 0.0, 320, 180, YCbCrMatrix::kBt709),
              DrawCountdown(5, 0.5, 320, 180, YCbCrMatrix::kBt709));
}

}  // namespace
