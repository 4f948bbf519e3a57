#pragma once

#include <cstdint>
#include <string>

#include "Clip/ClipRequest.h"
#include "HostKit/Importer.h"
#include "ToneSettings.h"

namespace barsandtone::clip {

// The settings record a host stores for a new clip, and how it came about.
struct ClipSettings {
    ToneSettings record;
    // False when the module answers EditSettings with "unsupported": the record
    // is then the defaults that DescribeClip makes from nothing.
    bool editedByModule = true;
};

// Makes the settings record the way a host makes it: ask the module for the
// record's size, have it fill the storage with its defaults at the host's
// sample rate (no dialog), put in the host's channel layout, and, when the
// user chose anything, let the user's choices reach the module through its
// settings dialog: shown as a window for the user to choose in (inWindow,
// see WindowedDialog.h), or acted on by the host for the user. Raises
// HostError when the module refuses a step, and UsageError when the dialog
// does not offer a choice.
ClipSettings CreateClipSettings(const hostkit::Importer& importer, float sampleRate,
                                int32_t channelCount, const DialogChoices& choices);

// What the audio of a clip with these settings carries, in the words of the
// dialog: "1000 Hz at -18.00 dBFS" or the identification format's name; and
// its kind, to put before it: "steady tone, " or "channel identification, ".
std::string AudioContent(const ToneSettings& settings);
std::string AudioKind(const ToneSettings& settings);

}  // namespace barsandtone::clip
