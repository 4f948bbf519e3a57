#include "Media/FrameToPicture422.h"

#include <cstring>
#include <vector>

#include "HostRecords.h"
#include "Media/MediaError.h"

namespace barsandtone::media {
namespace {

media::YCbCr FromYCbCr8(const std::byte* pixel) {
    const auto at = [pixel](int i) { return std::to_integer<int>(pixel[i]); };
    return {(at(2) - 16) / 219.0, (at(1) - 128) / 224.0, (at(0) - 128) / 224.0};
}

media::YCbCr FromYCbCr32f(const std::byte* pixel) {
    float crCbY[3];
    std::memcpy(crCbY, pixel, sizeof crCbY);
    return {crCbY[2], crCbY[1], crCbY[0]};
}

template <media::YCbCr (*PixelToYCbCr)(const std::byte*)>
media::Picture422 ConvertLines(const FramePixels& frame, std::size_t bytesPerPixel,
                               media::YCbCrMatrix matrix) {
    media::Picture422 picture(frame.width, frame.height);
    std::vector<media::YCbCr> pixels(static_cast<std::size_t>(frame.width));
    for (int32_t y = 0; y < frame.height; ++y) {
        const std::byte* line = frame.memory + (frame.height - 1 - y) * frame.rowBytes;
        for (std::size_t x = 0; x < pixels.size(); ++x) {
            pixels[x] = PixelToYCbCr(line + x * bytesPerPixel);
        }
        media::EncodeLine422(pixels, matrix, y, picture);
    }
    return picture;
}

}  // namespace

media::Picture422 Picture422FromFrame(const FramePixels& frame, media::YCbCrMatrix matrix) {
    if (frame.width % 2 != 0) throw MediaError("a 4:2:2 picture needs an even width");
    switch (frame.pixelFormat) {
        case PixelFormatYCbCr8: return ConvertLines<FromYCbCr8>(frame, 4, matrix);
        case PixelFormatYCbCr32f: return ConvertLines<FromYCbCr32f>(frame, 16, matrix);
        default: throw MediaError("this host cannot convert the frame's pixel format to Y'CbCr");
    }
}

}  // namespace barsandtone::media
