#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace barsandtone::clip {

// What the user chooses in the module's settings dialog. Empty: the defaults.
struct DialogChoices {
    bool inWindow = false;                  // the user chooses in the dialog's window
    std::optional<double> frequencyHz;      // steady tone
    std::optional<double> levelDbfs;        // steady tone
    std::optional<std::string> identifyAs;  // an identification format's display name
    bool showQtMessages = false;            // --verbose: Qt's own messages about the window

    bool Any() const { return inWindow || frequencyHz || levelDbfs || identifyAs; }
};

// The clip a command has the module make: what the host decides for it.
struct ClipRequest {
    std::filesystem::path moduleFile;  // empty: the module installed beside the program
    float sampleRate = 48000.0f;
    int32_t channelCount = 2;
};

}  // namespace barsandtone::clip
