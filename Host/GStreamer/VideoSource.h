#pragma once

#include <gst/gst.h>

namespace barsandtone::gstreamer {

// barsandtonevideosrc: the clip's pictures at the negotiated raster and rate,
// timestamped from a frame counter.
GType VideoSourceType();

}  // namespace barsandtone::gstreamer
