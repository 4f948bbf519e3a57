#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Lineup/Sound/LineupReport.h"
#include "Lineup/Sound/Loudness.h"
#include "Lineup/Sound/SampleSource.h"

namespace barsandtone::lineup {

struct AnalysisOptions {
    // Per file channel, the name the layout gives it ("L", "Ls", ...); empty
    // names, or no names at all, expect nothing of a channel.
    std::vector<std::string> expectedNames;
    std::optional<SequenceId> expectedSequence;
    double levelToleranceDb = 0.5;
    // The level the sequences' main tones are published at; their quieter
    // parts, and a steady tone, are held against it.
    double nominalLevelDbfs = -18.0;
    // Where the loudness comes from when the caller measures it over the pass
    // that reads the whole recording; null: the analysis measures it.
    ILoudness* loudness = nullptr;
};

// A recording whose format the analysis does not take.
class UnsupportedRecording : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Sample rates and channel counts the analysis takes.
constexpr double kLowestSampleRate = 1000.0;
constexpr double kHighestSampleRate = 768000.0;
constexpr int kMostChannels = 32;

// Reads the recording twice from its start: once its first half minute, to
// tell which sequence it carries and where; then all of it, to measure every
// channel against that sequence. Raises UnsupportedRecording for a format out
// of range; whatever the samples hold, it answers a report.
LineupReport AnalyseLineup(ISampleSource& source, const AnalysisOptions& options);

}  // namespace barsandtone::lineup
