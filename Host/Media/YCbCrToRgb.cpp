/*
 * Converts BT.601 Y′CbCr to 8-bit RGB; video-range codes are first scaled to normalised
 * components, so both entry points share one formula.
 */
#include "Media/YCbCrToRgb.h"

#include <algorithm>
#include <cmath>

namespace barsandtone::media {
namespace {

// BT.601 luma weights.
constexpr double kKr = 0.299;
constexpr double kKb = 0.114;
constexpr double kKg = 1.0 - kKr - kKb;

uint8_t ToCode(double value) {
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

}  // namespace

Rgb8 RgbFromYCbCr(double y, double cb, double cr) {
    const double r = y + 2.0 * (1.0 - kKr) * cr;
    const double b = y + 2.0 * (1.0 - kKb) * cb;
    // Uses red and blue before clipping, so a component outside the range does not shift green.
    const double g = (y - kKr * r - kKb * b) / kKg;
    return {ToCode(r), ToCode(g), ToCode(b)};
}

Rgb8 RgbFromVideoYCbCr8(uint8_t y, uint8_t cb, uint8_t cr) {
    return RgbFromYCbCr((y - 16.0) / 219.0, (cb - 128.0) / 224.0, (cr - 128.0) / 224.0);
}

}  // namespace barsandtone::media
