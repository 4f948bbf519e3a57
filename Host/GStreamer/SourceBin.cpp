/*
 * Wraps one video and one audio source in a bin and shows their pads as its own. Class init copies
 * each child's pad template under the pad's name, and instance init makes the children and finds
 * those templates again for the ghost pads. Setting a property on the bin passes it to both
 * children; the bin stores no values itself.
 */
#include "GStreamer/SourceBin.h"

#include "GStreamer/AudioSource.h"
#include "GStreamer/ClipProperties.h"
#include "GStreamer/VideoSource.h"

// The bin holds the references to both children; these are plain pointers to them, set in instance
// init before GObject sets any property.
struct BarsAndToneSrc {
    GstBin parent;
    GstElement* video;
    GstElement* audio;
};
struct BarsAndToneSrcClass {
    GstBinClass parent_class;
};

G_DEFINE_TYPE(BarsAndToneSrc, barsandtone_src, GST_TYPE_BIN)

namespace barsandtone::gstreamer {
namespace {

// Forwards by name, which works because InstallClipProperties gives the bin and both children the
// same properties.
void SetProperty(GObject* object, guint /*id*/, const GValue* value, GParamSpec* property) {
    auto* bin = reinterpret_cast<BarsAndToneSrc*>(object);
    g_object_set_property(G_OBJECT(bin->video), property->name, value);
    g_object_set_property(G_OBJECT(bin->audio), property->name, value);
}

void GetProperty(GObject* object, guint /*id*/, GValue* value, GParamSpec* property) {
    // The audio child answers for both. A value set directly on the video child does not show
    // here.
    g_object_get_property(G_OBJECT(reinterpret_cast<BarsAndToneSrc*>(object)->audio),
                          property->name, value);
}

// The name serves as both the pad's and the template's, so class init must have added a template
// of that name.
void AddGhostPad(GstElement* bin, GstElement* child, const char* name) {
    GstPad* target = gst_element_get_static_pad(child, "src");
    GstPadTemplate* padTemplate =
        gst_element_class_get_pad_template(GST_ELEMENT_GET_CLASS(bin), name);
    gst_element_add_pad(bin, gst_ghost_pad_new_from_template(name, target, padTemplate));
    // gst_element_get_static_pad returned a reference of our own; the ghost pad keeps its own.
    gst_object_unref(target);
}

}  // namespace

GType SourceBinType() {
    return barsandtone_src_get_type();
}

}  // namespace barsandtone::gstreamer

static void barsandtone_src_class_init(BarsAndToneSrcClass* klass) {
    using namespace barsandtone::gstreamer;
    InstallClipProperties(G_OBJECT_CLASS(klass), SetProperty, GetProperty);

    GstElementClass* elementClass = GST_ELEMENT_CLASS(klass);
    const auto addTemplate = [elementClass](GType source, const char* name) {
        // Taking a class reference runs the child's class init if it has not run yet; its "src"
        // template does not exist before that.
        GstElementClass* sourceClass = GST_ELEMENT_CLASS(g_type_class_ref(source));
        GstCaps* caps =
            gst_pad_template_get_caps(gst_element_class_get_pad_template(sourceClass, "src"));
        gst_element_class_add_pad_template(
            elementClass, gst_pad_template_new(name, GST_PAD_SRC, GST_PAD_ALWAYS, caps));
        gst_caps_unref(caps);
        g_type_class_unref(sourceClass);
    };
    addTemplate(VideoSourceType(), "video");
    addTemplate(AudioSourceType(), "audio");
    gst_element_class_set_static_metadata(
        elementClass, "Bars and tone source", "Source/Audio/Video",
        "The HD Bars and Tone module's clip: pictures on the pad \"video\", sound on \"audio\"",
        "barsandtone");
}

static void barsandtone_src_init(BarsAndToneSrc* bin) {
    using namespace barsandtone::gstreamer;
    bin->video = GST_ELEMENT(g_object_new(VideoSourceType(), "name", "video", nullptr));
    bin->audio = GST_ELEMENT(g_object_new(AudioSourceType(), "name", "audio", nullptr));
    gst_bin_add_many(GST_BIN(bin), bin->video, bin->audio, nullptr);
    AddGhostPad(GST_ELEMENT(bin), bin->video, "video");
    AddGhostPad(GST_ELEMENT(bin), bin->audio, "audio");
}
