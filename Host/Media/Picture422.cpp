/*
 * Checks a picture's size, then allocates its three planes filled with black.
 */
#include "Media/Picture422.h"

#include <string>

#include "Media/MediaError.h"

namespace barsandtone::media {

Picture422::Picture422(int32_t width, int32_t height) : width(width), height(height) {
    if (width < 2 || width % 2 != 0 || height < 1) {
        throw MediaError("a 4:2:2 picture needs an even width and at least one line, not " +
                         std::to_string(width) + "x" + std::to_string(height));
    }
    // Widened before multiplying, as the int32_t product could overflow.
    const auto pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    y.assign(pixels, kBlackLuma10);
    // The even width makes this exact: 1920x1080 has 2073600 luma samples and 1036800 in each
    // chroma plane.
    cb.assign(pixels / 2, kNeutralChroma10);
    cr.assign(pixels / 2, kNeutralChroma10);
}

}  // namespace barsandtone::media
