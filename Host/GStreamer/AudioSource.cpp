/*
 * Streams the module's sound into a GStreamer pipeline as interleaved F32LE, S32LE or S24LE
 * frames. During negotiation GetCaps offers what the clip's channel count allows, Fixate narrows
 * that to one format and rate, and SetCaps starts the stream and records the outcome in State.
 * Fill then relies on that record to fetch a run of sample positions from the session and write it
 * in the agreed format. The functions at the end of the file hook these steps into the class and
 * give each new element its State.
 */
#include "GStreamer/AudioSource.h"

#include <gst/audio/audio.h>

#include <array>
#include <cstring>
#include <span>
#include <vector>

#include "Base/ChannelLayout.h"
#include "GStreamer/ClipSourceBase.h"
#include "Media/PcmSamples.h"

namespace barsandtone::gstreamer {
namespace {

// Numbered after the ids of the shared clip properties, so the two sets do not overlap.
enum : guint { kSamplesPerBufferProperty = kClipPropertyCount + 1 };

constexpr uint32_t kDefaultSamplesPerBuffer = 1024;

// GStreamer's speaker positions of the speaker-mask bits of a file layout
// (WAVE_FORMAT_EXTENSIBLE's), which part ways after the back centre.
constexpr std::array<GstAudioChannelPosition, 11> kPositionOfMaskBit{
    GST_AUDIO_CHANNEL_POSITION_FRONT_LEFT,
    GST_AUDIO_CHANNEL_POSITION_FRONT_RIGHT,
    GST_AUDIO_CHANNEL_POSITION_FRONT_CENTER,
    GST_AUDIO_CHANNEL_POSITION_LFE1,
    GST_AUDIO_CHANNEL_POSITION_REAR_LEFT,
    GST_AUDIO_CHANNEL_POSITION_REAR_RIGHT,
    GST_AUDIO_CHANNEL_POSITION_FRONT_LEFT_OF_CENTER,
    GST_AUDIO_CHANNEL_POSITION_FRONT_RIGHT_OF_CENTER,
    GST_AUDIO_CHANNEL_POSITION_REAR_CENTER,
    GST_AUDIO_CHANNEL_POSITION_SIDE_LEFT,
    GST_AUDIO_CHANNEL_POSITION_SIDE_RIGHT,
};

// The channel-mask of the layout's speakers; 0 (unpositioned) where it names none.
guint64 ChannelMask(int32_t channels) {
    // Each speaker bit is moved to the bit of its GStreamer position. Up to bit 8 the two agree,
    // but side left is bit 9 in the file mask and position 10 in GStreamer, so 0x60F (5.1 with
    // side speakers) becomes 0xC0F.
    const uint32_t speakers = LayoutForCount(channels).speakerMask;
    guint64 mask = 0;
    for (std::size_t bit = 0; bit < kPositionOfMaskBit.size(); ++bit) {
        if ((speakers & (1u << bit)) != 0) mask |= guint64{1} << kPositionOfMaskBit[bit];
    }
    return mask;
}

struct State : ClipSourceState {
    // While streaming:
    GstAudioInfo info{};
    // For each place in an output frame, the module's channel that goes there.
    std::vector<int> moduleChannelAt;
    // Scratch space kept between buffers; the size left by interleaving is also the size copied
    // out.
    std::vector<float> floats;
    std::vector<int32_t> codes;
};

}  // namespace
}  // namespace barsandtone::gstreamer

// The parent must stay the first member: GObject casts the same pointer between the two types.
struct BarsAndToneAudioSrc {
    BarsAndToneClipSrc parent;
};
struct BarsAndToneAudioSrcClass {
    BarsAndToneClipSrcClass parent_class;
};

// Declares the class_init and init functions defined at the end, outside the namespaces, and
// defines the parent class pointer that Fixate uses.
G_DEFINE_TYPE(BarsAndToneAudioSrc, barsandtone_audio_src,
              barsandtone::gstreamer::ClipSourceBaseType())

namespace barsandtone::gstreamer {
namespace {

State& StateOf(gpointer object) {
    return ClipSourceStateOf<State>(object);
}

// The caps of the clip's channel count, any rate.
GstCaps* ClipCaps(int32_t channels) {
    GstCaps* caps = gst_caps_from_string(
        "audio/x-raw, format=(string){ F32LE, S32LE, S24LE }, layout=(string)interleaved, "
        "rate=(int)[ 1000, 768000 ]");
    gst_caps_set_simple(caps, "channels", G_TYPE_INT, channels, nullptr);
    // Mono goes without a mask. GStreamer requires one above two channels, where 0 declares the
    // channels unpositioned. The value must be passed as a guint64, since a variadic call converts
    // nothing.
    if (channels > 1) {
        gst_caps_set_simple(caps, "channel-mask", GST_TYPE_BITMASK, ChannelMask(channels), nullptr);
    }
    return caps;
}

// The caller owns the returned caps. With a filter, the intersection keeps the filter's order of
// preference, and the clip's own caps are released here.
GstCaps* GetCaps(GstBaseSrc* source, GstCaps* filter) {
    GstCaps* caps = ClipCaps(ClipPropertiesOf(source).channels);
    if (filter == nullptr) return caps;
    GstCaps* both = gst_caps_intersect_full(filter, caps, GST_CAPS_INTERSECT_FIRST);
    gst_caps_unref(caps);
    return both;
}

// Takes over the caps it is given. Only the first structure is kept, then the rate nearest 48000
// is chosen: 48000 from the full range, 44100 if that is all the peer accepts. The parent class
// settles what is still open, such as the format.
GstCaps* Fixate(GstBaseSrc* source, GstCaps* caps) {
    caps = gst_caps_make_writable(caps);
    caps = gst_caps_truncate(caps);
    gst_structure_fixate_field_nearest_int(gst_caps_get_structure(caps, 0), "rate", 48000);
    return GST_BASE_SRC_CLASS(barsandtone_audio_src_parent_class)->fixate(source, caps);
}

gboolean SetCaps(GstBaseSrc* source, GstCaps* caps) {
    State& state = StateOf(source);
    GstAudioInfo info;
    if (!gst_audio_info_from_caps(&info, caps)) return FALSE;
    // One unit is a sample position across all channels, so its size is the whole frame: 6 bytes
    // for stereo S24LE, 24 for six channels of F32LE.
    const ClipUnits units{info.rate, 1, static_cast<gsize>(GST_AUDIO_INFO_BPF(&info))};
    if (!StartClipStream(source, static_cast<float>(info.rate), units)) return FALSE;
    // Stored only after the stream has started, so a refused format leaves the previous record in
    // place.
    state.info = info;
    state.moduleChannelAt = LayoutForCount(info.channels).moduleChannelAt;
    return TRUE;
}

// The samples of `count` positions in the negotiated format.
void WriteSamples(State& state, std::span<const std::vector<float>> module, std::size_t count,
                  guint8* out) {
    // Writes `count` whole frames without checking the room at `out`; the caller must provide
    // count times the frame size.
    switch (GST_AUDIO_INFO_FORMAT(&state.info)) {
        case GST_AUDIO_FORMAT_F32LE:
            media::Interleave(module, count, state.moduleChannelAt, state.floats,
                              [](float sample) { return sample; });
            std::memcpy(out, state.floats.data(), state.floats.size() * sizeof(float));
            break;
        // Multiplying by 256 puts the 24-bit code in the upper three bytes. The range still fits:
        // -8388608 gives -2147483648 and 8388607 gives 2147483392.
        case GST_AUDIO_FORMAT_S32LE:
            // The samples rounded to 24 bits, as the host's files carry them.
            media::Interleave(module, count, state.moduleChannelAt, state.codes,
                              [](float sample) { return media::ToPcmCode(sample, 24) * 256; });
            std::memcpy(out, state.codes.data(), state.codes.size() * sizeof(int32_t));
            break;
        default:  // S24LE, three bytes a sample
            media::InterleavePcm(module, count, state.moduleChannelAt, 24, state.codes);
            for (const int32_t code : state.codes) {
                // Unsigned, so that the shifts work on the two's complement bits, low byte first:
                // -2 is written as FE FF FF.
                const auto word = static_cast<uint32_t>(code);
                *out++ = static_cast<guint8>(word);
                *out++ = static_cast<guint8>(word >> 8);
                *out++ = static_cast<guint8>(word >> 16);
            }
            break;
    }
}

void Fill(BarsAndToneClipSrc* source, int64_t first, uint32_t count, GstBuffer* buffer) {
    State& state = StateOf(source);
    // Asked for before the buffer is mapped, so an exception here leaves no mapping open.
    const std::span<const std::vector<float>> module = state.session->Source().Audio(first, count);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    WriteSamples(state, module, count, map.data);
    gst_buffer_unmap(buffer, &map);
}

// GObject calls the handler of the class that installed a property, so the shared clip properties
// do not arrive here. The object lock pairs with the one in GetProperty.
void SetProperty(GObject* object, guint id, const GValue* value, GParamSpec* property) {
    if (id != kSamplesPerBufferProperty) {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, property);
        return;
    }
    GST_OBJECT_LOCK(object);
    StateOf(object).unitsPerBuffer = g_value_get_uint(value);
    GST_OBJECT_UNLOCK(object);
}

void GetProperty(GObject* object, guint id, GValue* value, GParamSpec* property) {
    if (id != kSamplesPerBufferProperty) {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, property);
        return;
    }
    GST_OBJECT_LOCK(object);
    g_value_set_uint(value, StateOf(object).unitsPerBuffer);
    GST_OBJECT_UNLOCK(object);
}

}  // namespace

GType AudioSourceType() {
    return barsandtone_audio_src_get_type();
}

}  // namespace barsandtone::gstreamer

static void barsandtone_audio_src_class_init(BarsAndToneAudioSrcClass* klass) {
    using namespace barsandtone::gstreamer;
    GObjectClass* objectClass = G_OBJECT_CLASS(klass);
    objectClass->set_property = SetProperty;
    objectClass->get_property = GetProperty;
    g_object_class_install_property(
        objectClass, kSamplesPerBufferProperty,
        g_param_spec_uint("samplesperbuffer", "Samples per buffer",
                          "The samples of each channel in one buffer (one request of the module)",
                          1, barsandtone::clip::kLongestAudioRequest, kDefaultSamplesPerBuffer,
                          static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));

    GstElementClass* elementClass = GST_ELEMENT_CLASS(klass);
    // Covers every channel count the element can be set to, while ClipCaps names just one. Formats
    // and rates must be kept in step with ClipCaps.
    GstCaps* caps = gst_caps_from_string(
        "audio/x-raw, format=(string){ F32LE, S32LE, S24LE }, layout=(string)interleaved, "
        "rate=(int)[ 1000, 768000 ], channels=(int)[ 1, 32 ]");
    gst_element_class_add_pad_template(
        elementClass, gst_pad_template_new("src", GST_PAD_SRC, GST_PAD_ALWAYS, caps));
    // The template holds its own reference to the caps.
    gst_caps_unref(caps);
    gst_element_class_set_static_metadata(
        elementClass, "Bars and tone audio source", "Source/Audio",
        "Line-up tone or a channel-identification sequence from the HD Bars and Tone module",
        "barsandtone");

    GstBaseSrcClass* baseClass = GST_BASE_SRC_CLASS(klass);
    baseClass->get_caps = GetCaps;
    baseClass->fixate = Fixate;
    baseClass->set_caps = SetCaps;
    // This cast also depends on the parent class being the first member.
    reinterpret_cast<BarsAndToneClipSrcClass*>(klass)->fill = Fill;
}

// Runs for each new element, after the parent's init. The State is allocated with new because
// GObject only zeroes instance memory and runs no C++ constructors. The default is set by hand, as
// the property is not a construct property.
static void barsandtone_audio_src_init(BarsAndToneAudioSrc* source) {
    auto* state = new barsandtone::gstreamer::State;
    state->unitsPerBuffer = barsandtone::gstreamer::kDefaultSamplesPerBuffer;
    source->parent.state = state;
}
