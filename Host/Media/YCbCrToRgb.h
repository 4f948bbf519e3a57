#pragma once

#include <cstdint>

#include "Base/RgbImage.h"

namespace barsandtone::media {

// BT.601 conversion to 8-bit full-range RGB, the matrix the bar colours were
// derived with: 75% yellow (Y 161, Cb 44, Cr 142) gives about 191, 191, 0.

// From normalised components: luma 0.0 (black) to 1.0 (white), chroma -0.5 to
// 0.5 around 0.0. Results outside the RGB cube are clipped.
Rgb8 RgbFromYCbCr(double y, double cb, double cr);
// From 8-bit video-range codes: luma 16 to 235, chroma 16 to 240 around 128.
Rgb8 RgbFromVideoYCbCr8(uint8_t y, uint8_t cb, uint8_t cr);

}  // namespace barsandtone::media
