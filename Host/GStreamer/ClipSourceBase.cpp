/*
 * Runs the stream the clip's sources share: a counter of units is cut into buffers and stamped
 * here, while the subclass's fill writes the bytes. A subclass calls StartClipStream once its caps
 * are known; that makes the session and sets the unit rate and the length, and until then Create
 * answers that nothing is negotiated. DoSeek only records a segment, which the next Create turns
 * into units. Stop drops the session and queues a seek to zero, so a restart begins at the first
 * unit.
 */
#include "GStreamer/ClipSourceBase.h"

#include <algorithm>
#include <cmath>
#include <exception>

G_DEFINE_ABSTRACT_TYPE(BarsAndToneClipSrc, barsandtone_clip_src, GST_TYPE_PUSH_SRC)

namespace barsandtone::gstreamer {
namespace {

// The pointer is null until the subclass's instance init has set it, so this type's own init,
// which runs earlier, must not call this.
ClipSourceState& StateOf(gpointer object) {
    return *reinterpret_cast<BarsAndToneClipSrc*>(object)->state;
}

// Each time is worked out from the count itself, unit * den / num seconds rounded down, so
// rounding errors do not add up. At 30000/1001, unit 1 lies at 33366666 ns and unit 2 at 66733333
// ns.
GstClockTime TimeOfUnit(int64_t unit, const ClipSourceState& state) {
    return gst_util_uint64_scale(static_cast<guint64>(unit),
                                 static_cast<guint64>(state.unitsDen) * GST_SECOND,
                                 static_cast<guint64>(state.unitsNum));
}

// Rounding up undoes the rounding down in TimeOfUnit: at 30000/1001, 33366666 ns gives unit 1
// again. At 25/1, 50 ms is 1.25 units and gives unit 2, which lies at 80 ms.
int64_t UnitAt(GstClockTime time, const ClipSourceState& state) {
    // The first unit whose timestamp (rounded down) is at or after `time`.
    return static_cast<int64_t>(
        gst_util_uint64_scale_ceil(time, static_cast<guint64>(state.unitsNum),
                                   static_cast<guint64>(state.unitsDen) * GST_SECOND));
}

// The stream's length in units: the property's length, or the clip's own.
int64_t LengthInUnits(const ClipProperties& p, const clip::Clip& clip, int64_t num, int64_t den) {
    const double seconds = p.lengthSeconds > 0.0
                               ? p.lengthSeconds
                               : static_cast<double>(clip.DurationSamples()) / clip.SampleRate();
    // A last unit that would not fit whole is dropped: 10 s at 30000/1001 is 299.7 frames, so the
    // stream has 299.
    return static_cast<int64_t>(
        std::floor(seconds * static_cast<double>(num) / static_cast<double>(den)));
}

// Needs the unit rate and the length, so it runs in Create after the session check and not in
// DoSeek, which can come before the caps.
void ApplySeek(ClipSourceState& state) {
    if (!state.pendingSeek) return;
    const auto [start, stop] = *state.pendingSeek;
    state.next = UnitAt(start, state);
    // The end is exclusive, and a stop beyond the clip is cut to its length. Without a stop the
    // stream runs to the clip's end.
    state.end =
        GST_CLOCK_TIME_IS_VALID(stop) ? std::min(state.length, UnitAt(stop, state)) : state.length;
    state.pendingSeek.reset();
    state.discont = true;
}

// Counts the buffer's `count` units as the next ones of the stream.
void TakeUnits(ClipSourceState& state, uint32_t count, GstBuffer* buffer) {
    const auto first = static_cast<guint64>(state.next);
    const guint64 next = first + count;
    GST_BUFFER_OFFSET(buffer) = first;
    GST_BUFFER_OFFSET_END(buffer) = next;
    GST_BUFFER_PTS(buffer) = TimeOfUnit(state.next, state);
    // The difference of two rounded times, not a rounded duration, so each buffer ends exactly
    // where the next begins: at 30000/1001 unit 0 lasts 33366666 ns and unit 1 33366667 ns.
    GST_BUFFER_DURATION(buffer) =
        TimeOfUnit(static_cast<int64_t>(next), state) - GST_BUFFER_PTS(buffer);
    // Marks only the first buffer after a seek or a start; the flag is cleared for those that
    // follow.
    if (state.discont) GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_DISCONT);
    state.discont = false;
    state.next = static_cast<int64_t>(next);
}

GstFlowReturn Create(GstPushSrc* pushSource, GstBuffer** buffer) {
    auto* source = reinterpret_cast<BarsAndToneClipSrc*>(pushSource);
    ClipSourceState& state = *source->state;
    if (!state.session) return GST_FLOW_NOT_NEGOTIATED;
    ApplySeek(state);
    // This also ends a stream whose seek began at or after the end, before a buffer is allocated.
    if (state.next >= state.end) return GST_FLOW_EOS;
    GST_OBJECT_LOCK(source);
    const guint most = state.unitsPerBuffer;
    GST_OBJECT_UNLOCK(source);
    // The last buffer may be shorter: with 48000 units and 1024 a buffer, the one starting at
    // 47104 holds 896.
    const auto count = static_cast<uint32_t>(std::min<int64_t>(most, state.end - state.next));
    GstBuffer* out = gst_buffer_new_allocate(nullptr, count * state.bytesPerUnit, nullptr);
    try {
        reinterpret_cast<BarsAndToneClipSrcClass*>(G_OBJECT_GET_CLASS(source))
            ->fill(source, state.next, count, out);
    } catch (const std::exception& error) {
        // The buffer is still owned here, as it goes to the caller only on success. The exception
        // must stop here too, since the caller is C code.
        gst_buffer_unref(out);
        PostError(GST_ELEMENT(source), error.what());
        return GST_FLOW_ERROR;
    }
    // Comes after fill, which needs the counter at this buffer's first unit; a failed fill leaves
    // the counter where it was.
    TakeUnits(state, count, out);
    *buffer = out;
    return GST_FLOW_OK;
}

// A source's buffer times for the base class: its timestamps when it is live
// (so the clock paces it), none otherwise.
void LiveBufferTimes(GstBaseSrc* source, GstBuffer* buffer, GstClockTime* start,
                     GstClockTime* end) {
    *start = GST_CLOCK_TIME_NONE;
    *end = GST_CLOCK_TIME_NONE;
    if (!gst_base_src_is_live(source)) return;
    *start = GST_BUFFER_PTS(buffer);
    *end = *start + GST_BUFFER_DURATION(buffer);
}

gboolean Query(GstBaseSrc* source, GstQuery* query) {
    if (GST_QUERY_TYPE(query) == GST_QUERY_DURATION) {
        GstFormat format = GST_FORMAT_UNDEFINED;
        gst_query_parse_duration(query, &format, nullptr);
        const GstClockTime duration = StateOf(source).duration;
        if (format == GST_FORMAT_TIME && GST_CLOCK_TIME_IS_VALID(duration)) {
            gst_query_set_duration(query, GST_FORMAT_TIME, static_cast<gint64>(duration));
            return TRUE;
        }
    }
    // Other queries, and a duration in another format or before the stream has started, go to the
    // base class.
    return GST_BASE_SRC_CLASS(barsandtone_clip_src_parent_class)->query(source, query);
}

gboolean IsSeekable(GstBaseSrc* /*source*/) {
    return TRUE;
}

gboolean DoSeek(GstBaseSrc* source, GstSegment* segment) {
    if (segment->rate < 0.0) return FALSE;  // forwards only
    segment->time = segment->start;
    StateOf(source).pendingSeek.emplace(segment->position, segment->stop);
    return TRUE;
}

gboolean Stop(GstBaseSrc* source) {
    ClipSourceState& state = StateOf(source);
    state.session.reset();
    state.duration = GST_CLOCK_TIME_NONE;
    // The same value a new state starts with; ApplySeek then resets the counter, the end and the
    // discontinuity mark.
    state.pendingSeek.emplace(0, GST_CLOCK_TIME_NONE);
    return TRUE;
}

void SetProperty(GObject* object, guint id, const GValue* value, GParamSpec* property) {
    ClipSourceState& state = StateOf(object);
    GST_OBJECT_LOCK(object);
    const bool known = SetClipProperty(state.properties, id, value);
    const bool live = state.properties.isLive;
    GST_OBJECT_UNLOCK(object);
    // Called after the unlock, because gst_base_src_set_live takes the same object lock, which is
    // not recursive.
    if (id == kIsLiveProperty) gst_base_src_set_live(GST_BASE_SRC(object), live);
    if (!known) G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, property);
}

void GetProperty(GObject* object, guint id, GValue* value, GParamSpec* property) {
    ClipSourceState& state = StateOf(object);
    GST_OBJECT_LOCK(object);
    const bool known = GetClipProperty(state.properties, id, value);
    GST_OBJECT_UNLOCK(object);
    if (!known) G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, property);
}

void Finalize(GObject* object) {
    // The state is of the subclass's type; the virtual destructor lets it be deleted through the
    // base pointer.
    delete reinterpret_cast<BarsAndToneClipSrc*>(object)->state;
    G_OBJECT_CLASS(barsandtone_clip_src_parent_class)->finalize(object);
}

}  // namespace

GType ClipSourceBaseType() {
    return barsandtone_clip_src_get_type();
}

gboolean StartClipStream(GstBaseSrc* source, float sampleRate, const ClipUnits& units) {
    ClipSourceState& state = StateOf(source);
    const ClipProperties properties = ClipPropertiesOf(source);
    try {
        // If this throws, nothing is assigned and the rate and length below stay as they were. The
        // session and the length use one copy of the properties, so a property set meanwhile
        // cannot make them disagree.
        state.session = MakeClipSession(properties, sampleRate);
    } catch (const std::exception& error) {
        PostError(GST_ELEMENT(source), error.what());
        return FALSE;
    }
    state.unitsNum = units.num;
    state.unitsDen = units.den;
    state.bytesPerUnit = units.bytesPerUnit;
    state.length = LengthInUnits(properties, state.session->TheClip(), units.num, units.den);
    state.end = state.length;
    state.duration = TimeOfUnit(state.length, state);
    return TRUE;
}

ClipProperties ClipPropertiesOf(GstBaseSrc* source) {
    GST_OBJECT_LOCK(source);
    ClipProperties properties = StateOf(source).properties;
    GST_OBJECT_UNLOCK(source);
    return properties;
}

void PostError(GstElement* element, const char* what) {
    // The text is passed as an argument and not as the format, so a percent sign in a module's
    // message or a file name is printed as it is.
    GST_ELEMENT_ERROR(element, LIBRARY, SETTINGS, ("%s", what), (nullptr));
}

}  // namespace barsandtone::gstreamer

// The fill slot is left for the subclass's class init, and Create calls it without a check, so
// every concrete source must set it.
static void barsandtone_clip_src_class_init(BarsAndToneClipSrcClass* klass) {
    using namespace barsandtone::gstreamer;
    GObjectClass* objectClass = G_OBJECT_CLASS(klass);
    InstallClipProperties(objectClass, SetProperty, GetProperty);
    objectClass->finalize = Finalize;

    GstBaseSrcClass* baseClass = GST_BASE_SRC_CLASS(klass);
    baseClass->is_seekable = IsSeekable;
    baseClass->query = Query;
    baseClass->do_seek = DoSeek;
    baseClass->get_times = LiveBufferTimes;
    baseClass->stop = Stop;
    GST_PUSH_SRC_CLASS(klass)->create = Create;
}

static void barsandtone_clip_src_init(BarsAndToneClipSrc* source) {
    // Makes the segments that reach DoSeek count in nanoseconds, the unit UnitAt expects.
    gst_base_src_set_format(GST_BASE_SRC(source), GST_FORMAT_TIME);
}
