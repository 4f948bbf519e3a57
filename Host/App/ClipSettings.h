#pragma once

#include <cstdint>

#include "ClipOptions.h"
#include "HostKit/Importer.h"
#include "ToneSettings.h"

namespace barsandtone {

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
// settings dialog. Raises HostError when the module refuses a step, and
// UsageError when the dialog does not offer a choice.
ClipSettings CreateClipSettings(const hostkit::Importer& importer, float sampleRate,
                                int32_t channelCount, const DialogChoices& choices);

}  // namespace barsandtone
