#pragma once

#include <gst/gst.h>

namespace barsandtone::gstreamer {

// barsandtoneaudiosrc: the clip's sound, interleaved in the file order of its
// layout, timestamped from a sample counter.
GType AudioSourceType();

}  // namespace barsandtone::gstreamer
