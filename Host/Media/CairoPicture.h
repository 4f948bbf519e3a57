#pragma once

// Media's own: the pictures it draws with cairo, coded for the leader.

#include <cairo.h>

#include <memory>

#include "Media/Picture422.h"
#include "Media/YCbCrEncoding.h"

namespace barsandtone::media {

using CairoSurface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using CairoContext = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

// An opaque R′G′B′ drawing surface of the picture's size, and its context.
// Raises MediaError when cairo cannot make them.
struct CairoCanvas {
    CairoCanvas(int32_t width, int32_t height);

    CairoSurface surface;
    CairoContext context;
};

// The drawing as a leader picture: each pixel's R′G′B′ coded as BT.601 Y′CbCr
// and then, as the module's frames are, into `matrix` with 4:2:2 chroma.
Picture422 Picture422FromCanvas(CairoCanvas& canvas, YCbCrMatrix matrix);

// R′G′B′ 0.0 to 1.0: video-range codes 64 to 940 only.
inline void SetGrey(cairo_t* cr, double level) {
    cairo_set_source_rgb(cr, level, level, level);
}

}  // namespace barsandtone::media
