#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace barsandtone {

// What the user chooses in the module's settings dialog. Empty: the defaults.
struct DialogChoices {
    std::optional<double> frequencyHz;      // steady tone
    std::optional<double> levelDbfs;        // steady tone
    std::optional<std::string> identifyAs;  // an identification format's display name

    bool Any() const { return frequencyHz || levelDbfs || identifyAs; }
};

struct RenderOptions {
    std::filesystem::path outputDir;
    std::filesystem::path moduleFile;  // empty: the module installed beside the program
    // What the host decides for the clip.
    float sampleRate = 48000.0f;
    int32_t channelCount = 2;
    DialogChoices dialog;
    // What the host asks of the module.
    std::optional<double> durationSeconds;  // empty: the clip's own duration
    uint32_t blockSize = 1024;
    int32_t frameWidth = 1920;
    int32_t frameHeight = 1080;
    std::optional<uint32_t> pixelFormat;  // empty: the first format the module offers
    int32_t waveformWidth = 1920;
    int32_t waveformHeight = 480;
};

struct InfoOptions {
    std::filesystem::path moduleFile;  // empty: the module installed beside the program
};

// --help, for the program ("") or for one command.
struct HelpRequest {
    std::string command;
};

using Command = std::variant<HelpRequest, InfoOptions, RenderOptions>;

// Parses the arguments after the program name. Raises UsageError for unknown
// commands or options, missing or malformed values and values out of range.
Command ParseCommandLine(std::span<const std::string_view> arguments);

}  // namespace barsandtone
