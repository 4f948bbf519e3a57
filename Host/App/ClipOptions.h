#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace CLI {
class App;
}

namespace barsandtone {

// What the user chooses in the module's settings dialog. Empty: the defaults.
struct DialogChoices {
    bool inWindow = false;                  // the user chooses in the dialog's window
    std::optional<double> frequencyHz;      // steady tone
    std::optional<double> levelDbfs;        // steady tone
    std::optional<std::string> identifyAs;  // an identification format's display name
    bool showQtMessages = false;            // --verbose: Qt's own messages about the window

    bool Any() const { return inWindow || frequencyHz || levelDbfs || identifyAs; }
};

// The clip that a command has the module make: every command that renders
// (render, leader) takes these options alike.
struct ClipOptions {
    std::filesystem::path moduleFile;  // empty: the module installed beside the program
    // What the host decides for the clip.
    float sampleRate = 48000.0f;
    int32_t channelCount = 2;
    DialogChoices dialog;
    // What the host asks of the module for its frames.
    int32_t frameWidth = 1920;
    int32_t frameHeight = 1080;
    std::optional<uint32_t> pixelFormat;  // empty: the first format the module offers
};

// Registers --sample-rate, --channels, --dialog, --frequency, --level,
// --identify, --pixel-format, --frame-size and --module on a command, bound to
// options.
void AddClipOptions(CLI::App& command, ClipOptions& options);

// The checks that need several clip options at once (a frequency below half
// the sample rate, a tone or an identification, the window or the options).
// Raises UsageError.
void CheckClipOptions(const ClipOptions& options);

// The values of --channels (stereo, 5.1 or a count) and --sample-rate (whole
// hertz). Raise UsageError.
int32_t ParseChannels(std::string_view text);
float ParseSampleRate(std::string_view text);

}  // namespace barsandtone
