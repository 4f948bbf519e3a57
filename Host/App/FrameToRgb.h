#pragma once

#include <cstddef>
#include <cstdint>

#include "RgbImage.h"

namespace barsandtone {

// The pixel memory of a host frame. Frames are stored bottom-up: picture line
// y (0 at the top) is memory line height - 1 - y, `rowBytes` after the one
// before it in memory.
struct FramePixels {
    const std::byte* memory = nullptr;  // first byte of memory line 0
    int64_t rowBytes = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t pixelFormat = 0;  // PixelFormatYCbCr8 or PixelFormatYCbCr32f
};

// The frame as an RGB picture, top line first, through the BT.601 matrix.
// PixelFormatYCbCr8 pixels are bytes Cr, Cb, Y, alpha in video range;
// PixelFormatYCbCr32f pixels are floats Cr, Cb, Y, alpha with luma 0.0 to 1.0
// and chroma around 0.0. Alpha is ignored. Raises HostError for another format.
RgbImage RgbFromFrame(const FramePixels& frame);

}  // namespace barsandtone
