// The colour re-coding of the leader: BT.601 codes to BT.709 (or kept), 10-bit
// video range, 4:2:2 by pair averages.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "Media/MediaError.h"
#include "Media/YCbCrEncoding.h"

namespace {

using barsandtone::YCbCrMatrix;
using barsandtone::media::Codes10;
using barsandtone::media::EncodeLine422;
using barsandtone::media::MediaError;
using barsandtone::media::Picture422;
using barsandtone::media::YCbCr;

// Luma codes 16 to 235 map to 0 to 1 and chroma codes 16 to 240 to -0.5 to 0.5. Nothing is rounded
// or clipped here, so any rounding happens in Encode10.
YCbCr FromCodes8(int y, int cb, int cr) {
    return {(y - 16) / 219.0, (cb - 128) / 224.0, (cr - 128) / 224.0};
}

// Both bar tests read the 8-bit codes as input; the 10-bit ones are compared only when re-coding
// to BT.709.
struct BarCase {
    const char* patch;
    int y8, cb8, cr8;  // the BT.601 8-bit codes of the bar tables
    int y, cb, cr;     // the BT.709 10-bit codes of the same R′G′B′ (SMPTE RP 219)
};

// The 8-bit BT.601 codes are themselves rounded (75% yellow decodes to
// R′G′B′ 0.750, 0.747, -0.002), so their BT.709 codes lie up to three codes
// from the published ones.
// clang-format off
constexpr BarCase kBars[] = {
    {"75% white",   180, 128, 128, 721, 512, 512},
    {"75% yellow",  161,  44, 142, 674, 176, 543},
    {"75% cyan",    131, 156,  44, 581, 589, 176},
    {"75% green",   112,  72,  58, 534, 253, 207},
    {"75% magenta",  84, 184, 198, 251, 771, 817},
    {"75% red",      65, 100, 212, 204, 435, 848},
    {"75% blue",     35, 212, 114, 111, 848, 481},
    {"100% white",  235, 128, 128, 940, 512, 512},
    {"black",        16, 128, 128,  64, 512, 512},
};
// clang-format on

TEST(YCbCrEncoding, BarsRecodedToBt709LandOnTheirPublishedCodes) {
    for (const BarCase& bar : kBars) {
        SCOPED_TRACE(bar.patch);
        const Codes10 codes = Encode10(FromCodes8(bar.y8, bar.cb8, bar.cr8), YCbCrMatrix::kBt709);
        // Yellow uses the whole tolerance: luma code 161 re-codes to 0.6931, and 64 + 876 * 0.6931
        // rounds to 671, three below 674.
        EXPECT_LE(std::abs(codes.y - bar.y), 3) << codes.y;
        EXPECT_LE(std::abs(codes.cb - bar.cb), 3) << codes.cb;
        EXPECT_LE(std::abs(codes.cr - bar.cr), 3) << codes.cr;
    }
}

TEST(YCbCrEncoding, Bt601IsKeptAsTheSameCodesInTenBits) {
    for (const BarCase& bar : kBars) {
        SCOPED_TRACE(bar.patch);
        const Codes10 codes = Encode10(FromCodes8(bar.y8, bar.cb8, bar.cr8), YCbCrMatrix::kBt601);
        // Exact, with no tolerance: 64 + 876 * (y8 - 16) / 219 is 4 * y8, and 512 + 896 * (cb8 -
        // 128) / 224 is 4 * cb8.
        EXPECT_EQ(codes.y, 4 * bar.y8);
        EXPECT_EQ(codes.cb, 4 * bar.cb8);
        EXPECT_EQ(codes.cr, 4 * bar.cr8);
    }
}

TEST(YCbCrEncoding, GreysKeepTheirLumaAndOutOfRangeValuesAreClippedOnlyToTheLegalCodes) {
    struct Case {
        YCbCr pixel;
        YCbCrMatrix matrix;
        Codes10 codes;
    };
    // The clip limits are 4 and 1019, not 64 and 940, so sub-black at 64 - 16 = 48 survives. Luma
    // 1.2 would be 1115 and chroma 0.6 would be 1050, so both stop at 1019. A grey has no chroma,
    // so the change of matrix leaves its luma alone.
    const Case kCases[] = {
        {{-4.0 / 219.0, 0.0, 0.0}, YCbCrMatrix::kBt709, {48, 512, 512}},  // PLUGE sub-black
        {{0.5, 0.0, 0.0}, YCbCrMatrix::kBt709, {502, 512, 512}},
        {{1.2, 0.0, 0.0}, YCbCrMatrix::kBt709, {1019, 512, 512}},  // clipped super-white
        {{-0.1, 0.0, 0.0}, YCbCrMatrix::kBt601, {4, 512, 512}},
        {{0.5, 0.6, -0.6}, YCbCrMatrix::kBt601, {502, 1019, 4}},
    };
    for (const Case& c : kCases) {
        const Codes10 codes = Encode10(c.pixel, c.matrix);
        EXPECT_EQ(codes.y, c.codes.y);
        EXPECT_EQ(codes.cb, c.codes.cb);
        EXPECT_EQ(codes.cr, c.codes.cr);
    }
}

TEST(YCbCrEncoding, EachPairOfPixelsSharesTheAverageOfTheirChroma) {
    Picture422 picture(4, 2);
    const std::vector<YCbCr> line = {
        {0.25, -0.25, 0.25}, {0.75, 0.25, 0.25}, {0.0, 0.5, -0.5}, {1.0, 0.5, -0.5}};
    EncodeLine422(line, YCbCrMatrix::kBt601, 1, picture);
    EXPECT_EQ(picture.y, (std::vector<uint16_t>{64, 64, 64, 64, 283, 721, 64, 940}));
    // The first pair's -0.25 and 0.25 average to 0, code 512; taking either pixel's chroma alone
    // would give 288 or 736.
    EXPECT_EQ(picture.cb, (std::vector<uint16_t>{512, 512, 512, 960}));
    EXPECT_EQ(picture.cr, (std::vector<uint16_t>{512, 512, 736, 64}));
}

TEST(YCbCrEncoding, ALineOfTheWrongLengthOrOutsideThePictureIsRefused) {
    Picture422 picture(4, 2);
    // Each call breaks one condition: too few pixels for the width, the line just past the last,
    // and a negative line.
    EXPECT_THROW(EncodeLine422(std::vector<YCbCr>(2), YCbCrMatrix::kBt709, 0, picture), MediaError);
    EXPECT_THROW(EncodeLine422(std::vector<YCbCr>(4), YCbCrMatrix::kBt709, 2, picture), MediaError);
    EXPECT_THROW(EncodeLine422(std::vector<YCbCr>(4), YCbCrMatrix::kBt709, -1, picture),
                 MediaError);
}

TEST(Picture422, StartsBlackAndNeedsAnEvenWidth) {
    const Picture422 picture(6, 3);
    // Six by three pixels give 18 luma samples but three pairs a line, so 9 of each chroma. The
    // odd height is accepted, since chroma is halved only across.
    EXPECT_EQ(picture.y, std::vector<uint16_t>(18, 64));
    EXPECT_EQ(picture.cb, std::vector<uint16_t>(9, 512));
    EXPECT_EQ(picture.cr, std::vector<uint16_t>(9, 512));
    EXPECT_THROW(Picture422(5, 2), MediaError);
    EXPECT_THROW(Picture422(0, 2), MediaError);
    EXPECT_THROW(Picture422(4, 0), MediaError);
}

}  // namespace
