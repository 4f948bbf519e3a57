#pragma once

#include <cstdint>

#include "PlatformExport.h"

// Rectangle fill of the image-rendering library.

// Pixel formats of the library.
inline constexpr int32_t kTRVFormatYCbCr8 = 2061;    // bytes Cr, Cb, Y, alpha; 8-bit video range
inline constexpr int32_t kTRVFormatYCbCr32f = 2829;  // floats Cr, Cb, Y, alpha; black 0, white 1

// Results of the library's calls.
inline constexpr int32_t kTRVNoError = 0;
inline constexpr int32_t kTRVUnsupportedConversion = 1;  // no conversion between the two formats
inline constexpr int32_t kTRVNullArgument = 2;           // a null pointer where pixels are needed

extern "C" {
// Fills `height` lines of `width` pixels in destinationFormat, the first pixel
// at `destination` and each line rowBytes (signed) after the previous one, with
// the one pixel at `color` converted from colorFormat. From 2061 to 2829 the
// conversion is Y' = (Y - 16) / 219, Cb' = (Cb - 128) / 224, Cr' = (Cr - 128) / 224,
// A' = A / 255 in single precision; a format to itself copies the pixel. A width
// or height of 0 or less draws nothing. An unsupported pair of formats or a null
// pointer draws nothing and returns non-zero. [any thread, several at once]
PLATFORM_API int32_t TRV_FillWithColor(void* destination, int32_t rowBytes, int32_t width,
                                       int32_t height, int32_t destinationFormat, const void* color,
                                       int32_t colorFormat);
}
