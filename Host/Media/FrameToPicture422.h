#pragma once

#include "Media/FrameToRgb.h"
#include "Media/Picture422.h"
#include "Media/YCbCrEncoding.h"

namespace barsandtone::media {

// The host frame as a 10-bit 4:2:2 picture, top line first, coded with
// `matrix`. The module's Y′CbCr is BT.601-coded in both of its formats
// (PixelFormatYCbCr8: video-range bytes Cr, Cb, Y, alpha; PixelFormatYCbCr32f:
// floats Cr, Cb, Y, alpha, luma 0.0 to 1.0, chroma around 0.0); alpha is
// ignored. Raises MediaError for another pixel format or an odd width.
media::Picture422 Picture422FromFrame(const FramePixels& frame, media::YCbCrMatrix matrix);

}  // namespace barsandtone::media
