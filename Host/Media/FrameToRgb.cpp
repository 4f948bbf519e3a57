/*
 * Converts a host frame to an RGB image, turning its bottom-first lines top first. RgbFromFrame
 * picks the pixel function and pixel size for the format, and ConvertLines applies them to each
 * pixel.
 */
#include "Media/FrameToRgb.h"

#include <cstring>

#include "HostRecords.h"
#include "Media/MediaError.h"
#include "Media/YCbCrToRgb.h"

namespace barsandtone::media {
namespace {

Rgb8 FromYCbCr8(const std::byte* pixel) {
    const auto at = [pixel](int i) { return std::to_integer<uint8_t>(pixel[i]); };
    // Memory order is Cr, Cb, Y, so the indexes run backwards to pass luma first.
    return RgbFromVideoYCbCr8(at(2), at(1), at(0));
}

Rgb8 FromYCbCr32f(const std::byte* pixel) {
    float crCbY[3];
    std::memcpy(crCbY, pixel, sizeof crCbY);
    return RgbFromYCbCr(crCbY[2], crCbY[1], crCbY[0]);
}

// The pixel function is a template argument, so each format gets its own loop without a choice per
// pixel.
template <Rgb8 (*PixelToRgb)(const std::byte*)>
RgbImage ConvertLines(const FramePixels& frame, std::size_t bytesPerPixel) {
    RgbImage image(frame.width, frame.height);
    for (int32_t y = 0; y < frame.height; ++y) {
        // With 4 lines, y = 0 reads memory row 3 and y = 3 reads row 0.
        const std::byte* line = frame.memory + (frame.height - 1 - y) * frame.rowBytes;
        for (int32_t x = 0; x < frame.width; ++x) {
            image.At(x, y) = PixelToRgb(line + static_cast<std::size_t>(x) * bytesPerPixel);
        }
    }
    return image;
}

}  // namespace

RgbImage RgbFromFrame(const FramePixels& frame) {
    switch (frame.pixelFormat) {
        // Four channels a pixel: 4 bytes here, and 16 for the 4-byte floats below.
        case PixelFormatYCbCr8: return ConvertLines<FromYCbCr8>(frame, 4);
        case PixelFormatYCbCr32f: return ConvertLines<FromYCbCr32f>(frame, 16);
        default: throw MediaError("this host cannot convert the frame's pixel format to RGB");
    }
}

}  // namespace barsandtone::media
