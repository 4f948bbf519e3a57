#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "Clip/ClipRequest.h"

namespace CLI {
class App;
}

namespace barsandtone::app {

// `dialog --screenshot FILE`: a picture of the module's settings dialog for a
// clip. A command of the command line (CommandLine.h).
struct DialogOptions : clip::ClipRequest {
    static constexpr std::string_view kName = "dialog";
    static constexpr std::string_view kSynopsis = "dialog [OPTIONS]";
    static constexpr std::string_view kSummary =
        "draw the module's settings dialog, as its window shows it, into a PNG";
    static constexpr bool kWritesFiles = true;
    static std::string Usage();

    std::filesystem::path screenshotFile;
    bool showQtMessages = false;  // --verbose

    void Register(CLI::App& command);
    // surplus: the operands. Raises UsageError.
    void Finish(std::span<const std::string> surplus) const;
};

}  // namespace barsandtone::app
