#pragma once

#include <gst/gst.h>

namespace barsandtone::gstreamer {

// barsandtonesrc: both sources of one clip in a bin, with the pads "video"
// and "audio"; the clip's properties reach both.
GType SourceBinType();

}  // namespace barsandtone::gstreamer
