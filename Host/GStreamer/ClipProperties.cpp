/*
 * Holds the settings that describe a clip as GObject properties and turns them into a clip
 * session. Setting a property only records its value in ClipProperties; the module file is looked
 * for when MakeClipSession is called, so later changes do not touch a session already made. No
 * lock is taken here, so callers that share a ClipProperties between threads must guard it
 * themselves.
 */
#include "GStreamer/ClipProperties.h"

#include "Clip/IdentificationFormats.h"
#include "Clip/ModuleFile.h"

namespace barsandtone::gstreamer {
namespace {

// With static strings GObject keeps the pointers to names and descriptions instead of copying
// them, so each must outlive the class.
constexpr auto kFlags = static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);

}  // namespace

void InstallClipProperties(GObjectClass* elementClass, GObjectSetPropertyFunc set,
                           GObjectGetPropertyFunc get) {
    // The handlers go in first, because GObject refuses a readable or writable property in a class
    // that lacks them.
    elementClass->set_property = set;
    elementClass->get_property = get;
    // Kept for the process: the properties take their strings as static.
    static const std::string identifyBlurb =
        "A channel-identification sequence instead of the tone: " + clip::IdentificationNameList() +
        " (or the display name)";
    g_object_class_install_property(
        elementClass, kModuleProperty,
        g_param_spec_string("module", "Module file",
                            "The module file to load (default: the one beside the plug-in)",
                            nullptr, kFlags));
    // The upper limit is half of 768000. The range cannot know the negotiated rate, so at 48000 it
    // still admits values above 24000. The defaults given here are not applied to new elements, as
    // these are not construct properties; ClipProperties must start with the same values.
    g_object_class_install_property(
        elementClass, kFrequencyProperty,
        g_param_spec_double("frequency", "Tone frequency",
                            "The steady tone's frequency in Hz, up to half the sample rate", 1.0,
                            384000.0, 1000.0, kFlags));
    g_object_class_install_property(
        elementClass, kLevelProperty,
        g_param_spec_double("level", "Tone level", "The steady tone's peak level in dBFS", -300.0,
                            0.0, -12.04, kFlags));
    g_object_class_install_property(elementClass, kIdentifyProperty,
                                    g_param_spec_string("identify", "Identification sequence",
                                                        identifyBlurb.c_str(), nullptr, kFlags));
    g_object_class_install_property(
        elementClass, kChannelsProperty,
        g_param_spec_int("channels", "Channels", "The clip's channel count (6: 5.1)", 1, 32, 2,
                         kFlags));
    g_object_class_install_property(
        elementClass, kLengthProperty,
        g_param_spec_double("length", "Length",
                            "The stream's length in seconds (0: the clip's own, five seconds)", 0.0,
                            86400.0, 0.0, kFlags));
    g_object_class_install_property(
        elementClass, kIsLiveProperty,
        g_param_spec_boolean("is-live", "Is live", "Give buffers at the pace of the clock", FALSE,
                             kFlags));
}

// Answers false for an id that is not a clip property, leaving the report to the caller. A null
// string is stored as an empty one.
bool SetClipProperty(ClipProperties& p, guint id, const GValue* value) {
    const auto text = [value] {
        const gchar* string = g_value_get_string(value);
        return std::string(string != nullptr ? string : "");
    };
    switch (id) {
        case kModuleProperty: p.module = text(); return true;
        case kFrequencyProperty:
            p.frequencyHz = g_value_get_double(value);
            // Recorded apart from the value, so that setting exactly 1000 Hz still counts as a
            // choice.
            p.frequencySet = true;
            return true;
        case kLevelProperty:
            p.levelDbfs = g_value_get_double(value);
            p.levelSet = true;
            return true;
        case kIdentifyProperty: p.identify = text(); return true;
        case kChannelsProperty: p.channels = g_value_get_int(value); return true;
        case kLengthProperty: p.lengthSeconds = g_value_get_double(value); return true;
        case kIsLiveProperty: p.isLive = g_value_get_boolean(value) != FALSE; return true;
        default: return false;
    }
}

bool GetClipProperty(const ClipProperties& p, guint id, GValue* value) {
    // An empty string is given back as null, matching the declared default. The parameter must
    // stay a reference, since the returned pointer leads into the caller's string, which
    // g_value_set_string then copies.
    const auto text = [](const std::string& string) {
        return string.empty() ? nullptr : string.c_str();
    };
    switch (id) {
        case kModuleProperty: g_value_set_string(value, text(p.module)); return true;
        case kFrequencyProperty: g_value_set_double(value, p.frequencyHz); return true;
        case kLevelProperty: g_value_set_double(value, p.levelDbfs); return true;
        case kIdentifyProperty: g_value_set_string(value, text(p.identify)); return true;
        case kChannelsProperty: g_value_set_int(value, p.channels); return true;
        case kLengthProperty: g_value_set_double(value, p.lengthSeconds); return true;
        case kIsLiveProperty: g_value_set_boolean(value, p.isLive); return true;
        default: return false;
    }
}

// Makes a new session from the current settings at the negotiated rate. Length and live mode are
// not part of the request. Nothing is caught, so whatever the lookups or the session raise reaches
// the caller.
std::unique_ptr<clip::ClipSession> MakeClipSession(const ClipProperties& p, float sampleRate) {
    clip::ClipRequest request;
    // Without a named module, this function's own address tells which loaded library to look
    // beside.
    request.moduleFile =
        p.module.empty()
            ? clip::ModuleFileBesideLibraryAt(reinterpret_cast<const void*>(&MakeClipSession))
            : clip::ModuleFileToLoad(p.module);
    request.sampleRate = sampleRate;
    request.channelCount = p.channels;
    clip::DialogChoices choices;
    // Only values that were set are passed on; the others stay unchosen instead of being sent as
    // the property defaults.
    if (p.frequencySet) choices.frequencyHz = p.frequencyHz;
    if (p.levelSet) choices.levelDbfs = p.levelDbfs;
    if (!p.identify.empty()) choices.identifyAs = clip::IdentificationChoice(p.identify);
    return std::make_unique<clip::ClipSession>(request, choices);
}

}  // namespace barsandtone::gstreamer
