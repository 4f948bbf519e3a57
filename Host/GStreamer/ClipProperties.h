#pragma once

#include <gst/base/gstbasesrc.h>
#include <gst/gst.h>

#include <cstdint>
#include <memory>
#include <string>

#include "Clip/ClipSession.h"

namespace barsandtone::gstreamer {

// The properties every element of the plug-in takes: the clip's (as the
// render command's options) and the module file.
struct ClipProperties {
    std::string module;  // empty: the module beside the plug-in's real file
    double frequencyHz = 1000.0;
    double levelDbfs = -12.04;
    // Only what was set reaches the module's dialog: the defaults need none.
    bool frequencySet = false;
    bool levelSet = false;
    std::string identify;  // short or display name; empty: the steady tone
    int32_t channels = 2;
    double lengthSeconds = 0.0;  // 0: the clip's own length
    bool isLive = false;
};

// Property ids 1 to kClipPropertyCount; an element's own come after.
enum ClipPropertyId : guint {
    kModuleProperty = 1,
    kFrequencyProperty,
    kLevelProperty,
    kIdentifyProperty,
    kChannelsProperty,
    kLengthProperty,
    kIsLiveProperty,
    kClipPropertyCount = kIsLiveProperty
};

void InstallClipProperties(GObjectClass* elementClass);
// False for an id that is not one of them.
bool SetClipProperty(ClipProperties& properties, guint id, const GValue* value);
bool GetClipProperty(const ClipProperties& properties, guint id, GValue* value);

// The module loaded and the clip made with these properties at this sample
// rate (HostError, UsageError as ClipSession raises them).
std::unique_ptr<clip::ClipSession> MakeClipSession(const ClipProperties& properties,
                                                   float sampleRate);

// The positions in the clip's stream, `length` given in the unit counted
// (samples or frames) `unitsPerSecond` (a fraction num/den) a second: the
// property's length, or the clip's own.
int64_t LengthInUnits(const ClipProperties& properties, const clip::Clip& clip, int64_t num,
                      int64_t den);

// A source's buffer times for the base class: its timestamps when it is live
// (so the clock paces it), none otherwise.
void LiveBufferTimes(GstBaseSrc* source, GstBuffer* buffer, GstClockTime* start, GstClockTime* end);

// Posts the error of `what` on the element's bus, as a failed start or negotiation.
void PostError(GstElement* element, const char* what);

}  // namespace barsandtone::gstreamer
