#pragma once

#include <cstdint>

#include "HostKit/Importer.h"
#include "RgbImage.h"

namespace barsandtone {

// Creates a host frame of the size and pixel format, asks the module to draw
// it (RenderFrame) and converts it to RGB. Raises HostError when the module
// refuses the frame or the format.
RgbImage CaptureFrame(const hostkit::Importer& importer, int32_t width, int32_t height,
                      uint32_t pixelFormat);

// The first pixel format that the module offers (DescribePixelFormat index 0).
uint32_t OfferedPixelFormat(const hostkit::Importer& importer);

}  // namespace barsandtone
