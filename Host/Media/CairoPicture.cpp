/*
 * Gives a drawing surface in memory and turns the finished drawing into a 4:2:2 picture. A caller
 * makes a CairoCanvas, draws through its context and then passes it to Picture422FromCanvas, which
 * reads the surface's pixels line by line and has EncodeLine422 code each line into the result.
 */
#include "Media/CairoPicture.h"

#include <cstring>
#include <vector>

#include "Media/MediaError.h"

namespace barsandtone::media {

CairoCanvas::CairoCanvas(int32_t width, int32_t height)
    : surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), cairo_surface_destroy),
      context(nullptr, cairo_destroy) {
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        throw MediaError("cairo cannot make a " + std::to_string(width) + "x" +
                         std::to_string(height) + " picture");
    }
    // The context starts empty and is made only here, once the surface is known to be good.
    context.reset(cairo_create(surface.get()));
    if (cairo_status(context.get()) != CAIRO_STATUS_SUCCESS) {
        throw MediaError("cairo cannot draw the picture");
    }
}

Picture422 Picture422FromCanvas(CairoCanvas& canvas, YCbCrMatrix matrix) {
    cairo_surface_t* surface = canvas.surface.get();
    // Finishes any pending drowing, so that the memory read below holds the whole picture.
    cairo_surface_flush(surface);
    const int32_t width = cairo_image_surface_get_width(surface);
    const int32_t height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    Picture422 picture(width, height);
    std::vector<YCbCr> pixels(static_cast<std::size_t>(width));
    for (int32_t line = 0; line < height; ++line) {
        for (int32_t x = 0; x < width; ++x) {
            // RGB24: one native 32-bit word a pixel, 0x00RRGGBB.
            uint32_t word = 0;
            // Lines are `stride` bytes apart, which can be more than 4 * width. A word of
            // 0x00336699 gives red 0x33 / 255 = 0.2.
            std::memcpy(&word, data + static_cast<std::ptrdiff_t>(line) * stride + 4 * x, 4);
            const auto channel = [word](int shift) { return ((word >> shift) & 0xFF) / 255.0; };
            pixels[static_cast<std::size_t>(x)] = Bt601FromRgb(channel(16), channel(8), channel(0));
        }
        EncodeLine422(pixels, matrix, line, picture);
    }
    return picture;
}

}  // namespace barsandtone::media
