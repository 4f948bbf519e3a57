#pragma once

#include <gst/base/gstpushsrc.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "Clip/ClipSession.h"
#include "GStreamer/ClipProperties.h"

namespace barsandtone::gstreamer {

// What a clip source keeps beside its GObject; each source's own state
// derives from it and holds what its format needs.
struct ClipSourceState {
    virtual ~ClipSourceState() = default;

    ClipProperties properties;  // [object lock]
    guint unitsPerBuffer = 1;   // the most samples or frames one buffer holds [object lock]
    // While streaming [streaming thread]:
    std::unique_ptr<clip::ClipSession> session;
    int64_t unitsNum = 1;  // the units (samples or frames) a second, num/den
    int64_t unitsDen = 1;
    gsize bytesPerUnit = 0;
    int64_t length = 0;  // in units
    int64_t next = 0;
    int64_t end = 0;
    bool discont = true;
    // The stream's length, for duration queries from any thread.
    std::atomic<GstClockTime> duration{GST_CLOCK_TIME_NONE};
    // The segment of the last seek, until the caps are known or it is applied.
    std::optional<std::pair<GstClockTime, GstClockTime>> pendingSeek{{0, GST_CLOCK_TIME_NONE}};
};

}  // namespace barsandtone::gstreamer

// The abstract base of barsandtonevideosrc and barsandtoneaudiosrc: the
// clip's properties, duration queries, forward seeks, buffers timestamped
// from a counter of units (samples or frames) up to the clip's end. A source
// reads its caps and fills buffers in its format; its instance init gives the
// base its state, which the base deletes.
struct BarsAndToneClipSrc {
    GstPushSrc parent;
    barsandtone::gstreamer::ClipSourceState* state;
};

struct BarsAndToneClipSrcClass {
    GstPushSrcClass parent_class;
    // Writes the clip's units [first, first + count) into `buffer`, of count
    // times the unit's bytes, in the negotiated format; what it throws is
    // posted and fails the stream. [streaming thread]
    void (*fill)(BarsAndToneClipSrc* source, int64_t first, uint32_t count, GstBuffer* buffer);
};

namespace barsandtone::gstreamer {

GType ClipSourceBaseType();

// The state a source gave the base, as the source's own type.
template <class State>
State& ClipSourceStateOf(gpointer source) {
    return static_cast<State&>(*reinterpret_cast<BarsAndToneClipSrc*>(source)->state);
}

// What the negotiated caps make of the clip's stream.
struct ClipUnits {
    int64_t num;  // units (samples or frames) a second: num/den
    int64_t den;
    gsize bytesPerUnit;
};

// Makes the clip with the element's properties at `sampleRate`, for a stream
// of `units`. [streaming thread, from set_caps] FALSE, with the error posted,
// when the module cannot make it.
gboolean StartClipStream(GstBaseSrc* source, float sampleRate, const ClipUnits& units);

// A copy of the element's properties, taken under its object lock.
ClipProperties ClipPropertiesOf(GstBaseSrc* source);

// Posts the error of `what` on the element's bus, as a failed start or negotiation.
void PostError(GstElement* element, const char* what);

}  // namespace barsandtone::gstreamer
