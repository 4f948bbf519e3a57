/*
 * Produces a clip's audio as a GStreamer push source. Negotiated caps fix the rate and open a clip
 * session; each Create call then asks that session for the next run of samples, writes them in the
 * negotiated format and stamps them by their sample position. Seeks come in nanoseconds, perhaps
 * before the rate is known, so DoSeek stores them and Create converts and applies them. Stop drops
 * the session and arms a fresh start from zero.
 */
#include "GStreamer/AudioSource.h"

#include <gst/audio/audio.h>
#include <gst/base/gstpushsrc.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "Base/ChannelLayout.h"
#include "GStreamer/ClipProperties.h"
#include "Media/PcmSamples.h"

namespace barsandtone::gstreamer {
namespace {

// The first id past the shared clip properties, so that the property functions can tell this
// element's own property from those.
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
    const uint32_t speakers = LayoutForCount(channels).speakerMask;
    guint64 mask = 0;
    for (std::size_t bit = 0; bit < kPositionOfMaskBit.size(); ++bit) {
        // The two numberings differ after bit 8, where GStreamer has a second LFE: a 5.1 layout
        // with side speakers, 0x60F (bits 0 to 3, 9 and 10), becomes 0xC0F (bits 0 to 3, 10 and
        // 11).
        if ((speakers & (1u << bit)) != 0) mask |= guint64{1} << kPositionOfMaskBit[bit];
    }
    return mask;
}

struct State {
    gstreamer::ClipProperties properties;
    guint samplesPerBuffer = kDefaultSamplesPerBuffer;
    // While streaming:
    std::unique_ptr<clip::ClipSession> session;
    GstAudioInfo info{};
    // The layout's channel order, given to each interleaving of the module's channels.
    std::vector<int> moduleChannelAt;
    // Positions count samples of one channel from the clip's start. nextSample is the first not
    // pushed yet; endSample is exclusive and stays within lengthSamples.
    int64_t lengthSamples = 0;
    int64_t nextSample = 0;
    int64_t endSample = 0;
    // Whether the next buffer does not continue the one before: true at the start and after each
    // applied seek.
    bool discont = true;
    // The stream's length, for duration queries from any thread.
    std::atomic<GstClockTime> duration{GST_CLOCK_TIME_NONE};
    // The segment of the last seek, until the rate is known or applied.
    std::optional<std::pair<GstClockTime, GstClockTime>> pendingSeek{{0, GST_CLOCK_TIME_NONE}};
    // Scratch space for one buffer's interleaved samples, kept from buffer to buffer.
    std::vector<float> floats;
    std::vector<int32_t> codes;
};

}  // namespace
}  // namespace barsandtone::gstreamer

// GObject allocates instances as zeroed memory and runs no C++ constructors, so the C++ members
// live in a State that the instance init creates and Finalize deletes. The parent must be the
// first member, since GObject casts between the two.
struct BarsAndToneAudioSrc {
    GstPushSrc parent;
    barsandtone::gstreamer::State* state;
};
struct BarsAndToneAudioSrcClass {
    GstPushSrcClass parent_class;
};

// Defines barsandtone_audio_src_get_type and the parent class pointer that the overrides chain up
// to, and has the class init and instance init at the end of the file called.
G_DEFINE_TYPE(BarsAndToneAudioSrc, barsandtone_audio_src, GST_TYPE_PUSH_SRC)

namespace barsandtone::gstreamer {
namespace {

State& StateOf(gpointer object) {
    return *reinterpret_cast<BarsAndToneAudioSrc*>(object)->state;
}

// The caps of the clip's channel count, any rate.
GstCaps* ClipCaps(int32_t channels) {
    GstCaps* caps = gst_caps_from_string(
        "audio/x-raw, format=(string){ F32LE, S32LE, S24LE }, layout=(string)interleaved, "
        "rate=(int)[ 1000, 768000 ]");
    gst_caps_set_simple(caps, "channels", G_TYPE_INT, channels, nullptr);
    // Raw audio caps need a channel-mask above two channels; mono goes without one.
    if (channels > 1) {
        gst_caps_set_simple(caps, "channel-mask", GST_TYPE_BITMASK, ChannelMask(channels), nullptr);
    }
    return caps;
}

GstCaps* GetCaps(GstBaseSrc* source, GstCaps* filter) {
    // The application may set properties while the streaming thread negotiates, so the count is
    // copied under the object lock.
    GST_OBJECT_LOCK(source);
    const int32_t channels = StateOf(source).properties.channels;
    GST_OBJECT_UNLOCK(source);
    GstCaps* caps = ClipCaps(channels);
    if (filter == nullptr) return caps;
    // The filter comes first so that the order of its formats, downstream's preference, is kept.
    // The result is a new reference, so the clip's own caps are released.
    GstCaps* both = gst_caps_intersect_full(filter, caps, GST_CAPS_INTERSECT_FIRST);
    gst_caps_unref(caps);
    return both;
}

GstCaps* Fixate(GstBaseSrc* source, GstCaps* caps) {
    caps = gst_caps_make_writable(caps);
    // Leaves one structure, so that the rate is fixed on the one that will be used. The nearest
    // allowed rate wins: a range of 1000 to 44100 gives 44100. The base class settles the
    // remaining fields.
    caps = gst_caps_truncate(caps);
    gst_structure_fixate_field_nearest_int(gst_caps_get_structure(caps, 0), "rate", 48000);
    return GST_BASE_SRC_CLASS(barsandtone_audio_src_parent_class)->fixate(source, caps);
}

gboolean SetCaps(GstBaseSrc* source, GstCaps* caps) {
    State& state = StateOf(source);
    GstAudioInfo info;
    if (!gst_audio_info_from_caps(&info, caps)) return FALSE;
    // The session is made from a copy, outside the lock, so that property access need not wait for
    // it.
    GST_OBJECT_LOCK(source);
    const gstreamer::ClipProperties properties = state.properties;
    GST_OBJECT_UNLOCK(source);
    try {
        state.session = MakeClipSession(properties, static_cast<float>(info.rate));
    } catch (const std::exception& error) {
        // No C++ exception may pass into GStreamer's C code, so it becomes a posted error and a
        // failed negotiation.
        PostError(GST_ELEMENT(source), error.what());
        return FALSE;
    }
    // Reached only with a new session; a failure above leaves the earlier session and format in
    // place.
    state.info = info;
    state.moduleChannelAt = LayoutForCount(info.channels).moduleChannelAt;
    state.lengthSamples = LengthInUnits(properties, state.session->TheClip(), info.rate, 1);
    state.endSample = state.lengthSamples;
    // For example, 96000 samples at 48000 Hz last 2000000000 ns.
    state.duration =
        gst_util_uint64_scale_int(static_cast<guint64>(state.lengthSamples), GST_SECOND, info.rate);
    return TRUE;
}

// Rounding up undoes the rounding down of Create's timestamps: at 44100 Hz sample 1 is stamped
// 22675 ns, and 22675 * 44100 / 10^9 = 0.99997 goes back to 1, where rounding down would give
// sample 0.
int64_t SampleAt(GstClockTime time, int rate) {
    // The first sample whose timestamp (rounded down) is at or after `time`.
    return static_cast<int64_t>(gst_util_uint64_scale_int_ceil(time, rate, GST_SECOND));
}

void ApplySeek(State& state) {
    // Nothing to do between seeks. The first Create passes this test too, since the state starts
    // with a pending seek to zero.
    if (!state.pendingSeek) return;
    const auto [start, stop] = *state.pendingSeek;
    const int rate = GST_AUDIO_INFO_RATE(&state.info);
    state.nextSample = SampleAt(start, rate);
    // The stop is cut to the clip: in 96000 samples at 48000 Hz, a seek from 0.5 s to 3 s gives
    // 24000 up to 96000, not 144000. A start at or past the end leaves an empty range, which
    // Create answers with end of stream.
    state.endSample = GST_CLOCK_TIME_IS_VALID(stop)
                          ? std::min(state.lengthSamples, SampleAt(stop, rate))
                          : state.lengthSamples;
    state.pendingSeek.reset();
    state.discont = true;
}

// The samples of `count` positions in the negotiated format.
void WriteSamples(State& state, std::span<const std::vector<float>> module, std::size_t count,
                  guint8* out) {
    // `out` must have room for `count` frames of the negotiated format. The cases cover the three
    // formats that the caps offer.
    switch (GST_AUDIO_INFO_FORMAT(&state.info)) {
        case GST_AUDIO_FORMAT_F32LE:
            media::Interleave(module, count, state.moduleChannelAt, state.floats,
                              [](float sample) { return sample; });
            std::memcpy(out, state.floats.data(), state.floats.size() * sizeof(float));
            break;
        case GST_AUDIO_FORMAT_S32LE:
            // The samples rounded to 24 bits, as the host's files carry them.
            media::Interleave(module, count, state.moduleChannelAt, state.codes,
                              [](float sample) { return media::ToPcmCode(sample, 24) * 256; });
            // The factor 256 moves the 24-bit code into the word's top three bytes: code 1 is
            // stored as 00 01 00 00.
            std::memcpy(out, state.codes.data(), state.codes.size() * sizeof(int32_t));
            break;
        default:  // S24LE, three bytes a sample
            media::InterleavePcm(module, count, state.moduleChannelAt, 24, state.codes);
            for (const int32_t code : state.codes) {
                // The conversion to unsigned keeps two's complement, so the low three bytes are
                // right for negative codes too: -2 is written as FE FF FF.
                const auto word = static_cast<uint32_t>(code);
                *out++ = static_cast<guint8>(word);
                *out++ = static_cast<guint8>(word >> 8);
                *out++ = static_cast<guint8>(word >> 16);
            }
            break;
    }
}

GstFlowReturn Create(GstPushSrc* source, GstBuffer** buffer) {
    State& state = StateOf(source);
    // There is a session only between a successful SetCaps and Stop.
    if (!state.session) return GST_FLOW_NOT_NEGOTIATED;
    // Done here because the rate is known by now; it must come before the end test, which reads
    // the range it sets.
    ApplySeek(state);
    if (state.nextSample >= state.endSample) return GST_FLOW_EOS;
    // The last buffer takes what is left: with 1500 samples to go and 1024 per buffer, the counts
    // are 1024 and 476.
    const auto count = static_cast<uint32_t>(
        std::min<int64_t>(state.samplesPerBuffer, state.endSample - state.nextSample));
    const int rate = GST_AUDIO_INFO_RATE(&state.info);
    // Sized in bytes per frame, all channels together: 1024 frames of stereo S24LE take 1024 * 6 =
    // 6144 bytes.
    GstBuffer* out = gst_buffer_new_allocate(
        nullptr, count * static_cast<gsize>(GST_AUDIO_INFO_BPF(&state.info)), nullptr);
    try {
        GstMapInfo map;
        gst_buffer_map(out, &map, GST_MAP_WRITE);
        WriteSamples(state, state.session->Source().Audio(state.nextSample, count), count,
                     map.data);
        gst_buffer_unmap(out, &map);
    } catch (const std::exception& error) {
        gst_buffer_unref(out);
        PostError(GST_ELEMENT(source), error.what());
        return GST_FLOW_ERROR;
    }
    const auto first = static_cast<guint64>(state.nextSample);
    const guint64 next = first + count;
    GST_BUFFER_OFFSET(out) = first;
    GST_BUFFER_OFFSET_END(out) = next;
    GST_BUFFER_PTS(out) = gst_util_uint64_scale_int(first, GST_SECOND, rate);
    // The difference of two rounded timestamps, so that each buffer ends exactly where the next
    // begins. At 44100 Hz with 1024 samples the first lasts 23219954 ns and the second 23219955
    // ns; rounding each duration by itself would leave a gap of 1 ns.
    GST_BUFFER_DURATION(out) =
        gst_util_uint64_scale_int(next, GST_SECOND, rate) - GST_BUFFER_PTS(out);
    if (state.discont) GST_BUFFER_FLAG_SET(out, GST_BUFFER_FLAG_DISCONT);
    state.discont = false;
    state.nextSample = static_cast<int64_t>(next);
    *buffer = out;
    // The caller now owns the buffer.
    return GST_FLOW_OK;
}

gboolean Query(GstBaseSrc* source, GstQuery* query) {
    if (GST_QUERY_TYPE(query) == GST_QUERY_DURATION) {
        GstFormat format = GST_FORMAT_UNDEFINED;
        gst_query_parse_duration(query, &format, nullptr);
        // Loaded once, so that the value tested is the value answered even if Stop clears it
        // meanwhile.
        const GstClockTime duration = StateOf(source).duration;
        if (format == GST_FORMAT_TIME && GST_CLOCK_TIME_IS_VALID(duration)) {
            gst_query_set_duration(query, GST_FORMAT_TIME, static_cast<gint64>(duration));
            return TRUE;
        }
    }
    // Other queries, other formats and a duration asked for before the caps are set go to the base
    // class.
    return GST_BASE_SRC_CLASS(barsandtone_audio_src_parent_class)->query(source, query);
}

gboolean IsSeekable(GstBaseSrc* /*source*/) {
    return TRUE;
}

gboolean DoSeek(GstBaseSrc* source, GstSegment* segment) {
    if (segment->rate < 0.0) return FALSE;  // forwards only
    State& state = StateOf(source);
    // Makes stream time agree with the buffers' timestamps, which count from the clip's start.
    segment->time = segment->start;
    // A newer seek replaces one not applied yet. An invalid stop means up to the clip's end.
    state.pendingSeek.emplace(segment->position, segment->stop);
    return TRUE;
}

// The next start must negotiate again, which makes a session from the properties as they are then.
// Until that happens the duration is unknown.
gboolean Stop(GstBaseSrc* source) {
    State& state = StateOf(source);
    state.session.reset();
    state.duration = GST_CLOCK_TIME_NONE;
    state.pendingSeek.emplace(0, GST_CLOCK_TIME_NONE);
    return TRUE;
}

void SetProperty(GObject* object, guint id, const GValue* value, GParamSpec* property) {
    State& state = StateOf(object);
    GST_OBJECT_LOCK(object);
    const bool known = SetClipProperty(state.properties, id, value);
    if (id == kSamplesPerBufferProperty) state.samplesPerBuffer = g_value_get_uint(value);
    const bool live = state.properties.isLive;
    GST_OBJECT_UNLOCK(object);
    // Called after unlocking, because gst_base_src_set_live takes the same object lock, which is
    // not recursive.
    if (id == kIsLiveProperty) gst_base_src_set_live(GST_BASE_SRC(object), live);
    if (!known && id != kSamplesPerBufferProperty)
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, property);
}

void GetProperty(GObject* object, guint id, GValue* value, GParamSpec* property) {
    State& state = StateOf(object);
    GST_OBJECT_LOCK(object);
    const bool known = GetClipProperty(state.properties, id, value);
    if (id == kSamplesPerBufferProperty) g_value_set_uint(value, state.samplesPerBuffer);
    GST_OBJECT_UNLOCK(object);
    if (!known && id != kSamplesPerBufferProperty)
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, property);
}

// The parent's finalize must still run after the State is deleted, so that the base classes
// release what they hold.
void Finalize(GObject* object) {
    delete &StateOf(object);
    G_OBJECT_CLASS(barsandtone_audio_src_parent_class)->finalize(object);
}

}  // namespace

// The first call registers the type with GObject; later calls answer the same type.
GType AudioSourceType() {
    return barsandtone_audio_src_get_type();
}

}  // namespace barsandtone::gstreamer

static void barsandtone_audio_src_class_init(BarsAndToneAudioSrcClass* klass) {
    using namespace barsandtone::gstreamer;
    GObjectClass* objectClass = G_OBJECT_CLASS(klass);
    // The accessors must be set before any property is installed, since GObject checks for them at
    // installation.
    objectClass->set_property = SetProperty;
    objectClass->get_property = GetProperty;
    objectClass->finalize = Finalize;
    InstallClipProperties(objectClass);
    // The minimum of 1 keeps buffers from being empty, and the maximum keeps each within one
    // request of the module.
    g_object_class_install_property(
        objectClass, kSamplesPerBufferProperty,
        g_param_spec_uint("samplesperbuffer", "Samples per buffer",
                          "The samples of each channel in one buffer (one request of the module)",
                          1, barsandtone::clip::kLongestAudioRequest, kDefaultSamplesPerBuffer,
                          static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));

    GstElementClass* elementClass = GST_ELEMENT_CLASS(klass);
    // The template belongs to the class, before any clip is chosen, so it spans a range of channel
    // counts. Its formats and rates must stay in step with ClipCaps, which narrows it to the
    // instance's count.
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
    baseClass->is_seekable = IsSeekable;
    baseClass->query = Query;
    baseClass->do_seek = DoSeek;
    baseClass->get_times = LiveBufferTimes;
    baseClass->stop = Stop;
    GST_PUSH_SRC_CLASS(klass)->create = Create;
}

static void barsandtone_audio_src_init(BarsAndToneAudioSrc* source) {
    // Made at construction, so that property calls and Finalize find a State.
    source->state = new barsandtone::gstreamer::State;
    // Segments and seeks are then in nanoseconds, as DoSeek and SampleAt take them, rather than in
    // the base class's default of bytes.
    gst_base_src_set_format(GST_BASE_SRC(source), GST_FORMAT_TIME);
}
