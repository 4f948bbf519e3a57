#pragma once

#include <cstddef>
#include <cstdint>

#include "Base/ClipPictures.h"
#include "Base/RgbImage.h"

namespace barsandtone::media {

// The frame as an RGB picture, top line first, through the BT.601 matrix.
// PixelFormatYCbCr8 pixels are bytes Cr, Cb, Y, alpha in video range;
// PixelFormatYCbCr32f pixels are floats Cr, Cb, Y, alpha with luma 0.0 to 1.0
// and chroma around 0.0. Alpha is ignored. Raises MediaError for another format.
RgbImage RgbFromFrame(const FramePixels& frame);

}  // namespace barsandtone::media
