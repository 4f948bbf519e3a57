/*
 * Turns normalised BT.601 Y′CbCr into 10-bit video-range codes. A pixel is first recoded to the
 * target matrix in double precision and only then scaled and rounded, so the change of matrix adds
 * no rounding step of its own. Single pixels and whole 4:2:2 lines take the same path and differ
 * only in the averaging of chroma.
 */
#include "Media/YCbCrEncoding.h"

#include <algorithm>
#include <cmath>

#include "Media/MediaError.h"

namespace barsandtone::media {
namespace {

struct LumaWeights {
    double kr, kb;
};
constexpr LumaWeights kBt601Weights = {0.299, 0.114};
constexpr LumaWeights kBt709Weights = {0.2126, 0.0722};

struct Rgb {
    double r, g, b;
};

// Undoes Encode. Red and blue each follow from luma and one colour difference; green is what
// remains of luma without their weighted shares, so it is computed last.
Rgb Decode(const YCbCr& pixel, LumaWeights w) {
    const double r = pixel.y + 2.0 * (1.0 - w.kr) * pixel.cr;
    const double b = pixel.y + 2.0 * (1.0 - w.kb) * pixel.cb;
    const double g = (pixel.y - w.kr * r - w.kb * b) / (1.0 - w.kr - w.kb);
    return {r, g, b};
}

YCbCr Encode(const Rgb& rgb, LumaWeights w) {
    const double y = w.kr * rgb.r + (1.0 - w.kr - w.kb) * rgb.g + w.kb * rgb.b;
    return {y, (rgb.b - y) / (2.0 * (1.0 - w.kb)), (rgb.r - y) / (2.0 * (1.0 - w.kr))};
}

YCbCr Recoded(const YCbCr& bt601, YCbCrMatrix matrix) {
    if (matrix == YCbCrMatrix::kBt601) return bt601;
    return Encode(Decode(bt601, kBt601Weights), kBt709Weights);
}

// Video range: black 64 and white 940 for luma, 512 ± 448 for chroma; the
// codes 0 to 3 and 1020 to 1023 are reserved for timing.
uint16_t Code(double value) {
    return static_cast<uint16_t>(std::clamp(std::lround(value), 4L, 1019L));
}
// Sub-black stays distinct from black: a luma of -0.04 gives 64 - 35.04 = 28.96, so code 29.
uint16_t LumaCode(double y) {
    return Code(64.0 + 876.0 * y);
}
uint16_t ChromaCode(double c) {
    return Code(512.0 + 896.0 * c);
}

}  // namespace

YCbCr Bt601FromRgb(double r, double g, double b) {
    return Encode({r, g, b}, kBt601Weights);
}

Codes10 Encode10(const YCbCr& bt601, YCbCrMatrix matrix) {
    const YCbCr pixel = Recoded(bt601, matrix);
    return {LumaCode(pixel.y), ChromaCode(pixel.cb), ChromaCode(pixel.cr)};
}

void EncodeLine422(std::span<const YCbCr> pixels, YCbCrMatrix matrix, int32_t line,
                   Picture422& picture) {
    if (pixels.size() != static_cast<std::size_t>(picture.width) || line < 0 ||
        line >= picture.height) {
        throw MediaError("a picture line does not fit the picture");
    }
    // Columns are taken in pairs and x + 1 is read, so the width must be even.
    for (int32_t x = 0; x < picture.width; x += 2) {
        const YCbCr left = Recoded(pixels[static_cast<std::size_t>(x)], matrix);
        const YCbCr right = Recoded(pixels[static_cast<std::size_t>(x) + 1], matrix);
        picture.y[picture.LumaIndex(x, line)] = LumaCode(left.y);
        picture.y[picture.LumaIndex(x + 1, line)] = LumaCode(right.y);
        // Averaged after recoding but before rounding, so each chroma sample is rounded once.
        picture.cb[picture.ChromaIndex(x, line)] = ChromaCode((left.cb + right.cb) / 2.0);
        picture.cr[picture.ChromaIndex(x, line)] = ChromaCode((left.cr + right.cr) / 2.0);
    }
}

}  // namespace barsandtone::media
