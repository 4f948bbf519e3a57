#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace CLI {
class App;
}

namespace barsandtone::app {

// `info [MODULE]`: which module file to describe. A command of the command
// line (CommandLine.h).
struct InfoOptions {
    static constexpr std::string_view kName = "info";
    static constexpr std::string_view kSynopsis = "info [MODULE]";
    static constexpr std::string_view kSummary =
        "describe the module: its resources, clip type, pixel formats, flags";
    static constexpr bool kWritesFiles = false;
    static std::string Usage();

    std::filesystem::path moduleFile;  // empty: the module installed beside the program
    bool verbose = false;              // also the raw answers: statuses, record offsets

    void Register(CLI::App& command);
    // surplus: the operands after MODULE. Raises UsageError.
    void Finish(std::span<const std::string> surplus) const;
};

}  // namespace barsandtone::app
