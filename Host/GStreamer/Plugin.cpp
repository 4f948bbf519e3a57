// The GStreamer plug-in "barsandtone": the module's clip as two sources and a bin of both.

#include <gst/gst.h>

#include "GStreamer/AudioSource.h"
#include "GStreamer/SourceBin.h"
#include "GStreamer/VideoSource.h"

// GST_PLUGIN_DEFINE reads PACKAGE for the source package's name, so it must be defined before the
// macro is used.
#define PACKAGE "barsandtone"

namespace {

// The first registration that fails ends the chain, and the FALSE returned makes the plug-in fail
// to load. Rank none keeps the elements out of automatic selection; a pipeline has to name them.
gboolean RegisterElements(GstPlugin* plugin) {
    using namespace barsandtone::gstreamer;
    return gst_element_register(plugin, "barsandtonevideosrc", GST_RANK_NONE, VideoSourceType()) &&
           gst_element_register(plugin, "barsandtoneaudiosrc", GST_RANK_NONE, AudioSourceType()) &&
           gst_element_register(plugin, "barsandtonesrc", GST_RANK_NONE, SourceBinType());
}

}  // namespace

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, barsandtone,
                  "Colour bars and line-up tone from the HD Bars and Tone module", RegisterElements,
                  BARSANDTONE_VERSION, GST_LICENSE_UNKNOWN, "barsandtone", "barsandtone")
