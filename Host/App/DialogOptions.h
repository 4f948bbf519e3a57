#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace CLI {
class App;
}

namespace barsandtone {

// `dialog --screenshot FILE`: a picture of the module's settings dialog for a
// clip. A command of the command line (CommandLine.h).
struct DialogOptions {
    static constexpr std::string_view kName = "dialog";
    static constexpr std::string_view kSynopsis = "dialog [OPTIONS]";
    static constexpr std::string_view kSummary =
        "draw the module's settings dialog, as its window shows it, into a PNG";
    static const std::string_view kUsage;

    std::filesystem::path screenshotFile;
    std::filesystem::path moduleFile;  // empty: the module installed beside the program
    float sampleRate = 48000.0f;
    int32_t channelCount = 2;
    bool showQtMessages = false;  // --verbose

    void Register(CLI::App& command);
    // surplus: the operands. Raises UsageError.
    void Finish(std::span<const std::string> surplus) const;
};

}  // namespace barsandtone
