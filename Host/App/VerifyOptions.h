#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Lineup/Sound/LineupReport.h"

namespace CLI {
class App;
}

namespace barsandtone::app {

// `verify FILE`: which recording to check, against what, and how to report.
// A command of the command line (CommandLine.h).
struct VerifyOptions {
    static constexpr std::string_view kName = "verify";
    static constexpr std::string_view kSynopsis = "verify [OPTIONS] FILE";
    static constexpr std::string_view kSummary =
        "tell which line-up a recording carries and what the chain did to it";
    static constexpr bool kWritesFiles = false;
    static std::string Usage();

    std::filesystem::path file;
    bool json = false;
    std::optional<lineup::SequenceId> expect;
    std::optional<std::vector<std::string>> layout;  // empty: the file's, else the usual one
    double levelToleranceDb = 0.5;
    double nominalLevelDbfs = -18.0;
    std::vector<int> tracks;                    // the audio streams to read; empty: every one
    double pictureToleranceCodes = 4.0;         // in 10-bit codes, scaled to the stream's depth
    std::optional<double> syncToleranceMs;      // empty: half a frame
    std::optional<std::string> programmeStart;  // HH:MM:SS:FF, or ';' before the frames

    void Register(CLI::App& command);
    // surplus: the operands after FILE. Raises UsageError.
    void Finish(std::span<const std::string> surplus) const;
};

}  // namespace barsandtone::app
