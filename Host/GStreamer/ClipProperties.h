#pragma once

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

// Installs the properties on an element's class, with the class's handlers
// of them (GObject hands a class's properties to its own handlers).
void InstallClipProperties(GObjectClass* elementClass, GObjectSetPropertyFunc set,
                           GObjectGetPropertyFunc get);
// False for an id that is not one of them.
bool SetClipProperty(ClipProperties& properties, guint id, const GValue* value);
bool GetClipProperty(const ClipProperties& properties, guint id, GValue* value);

// The module loaded and the clip made with these properties at this sample
// rate (HostError, UsageError as ClipSession raises them).
std::unique_ptr<clip::ClipSession> MakeClipSession(const ClipProperties& properties,
                                                   float sampleRate);

}  // namespace barsandtone::gstreamer
