#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "Base/StreamFormat.h"
#include "Lineup/Sound/LineupReport.h"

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
    // The most of the recording's start held while the survey looks for its
    // sequence; a survey that needs more has the recording read again.
    std::size_t mostHeldBytes = std::size_t{256} << 20;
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

// The analysis of one recording, pushed its frames in blocks from the first
// to the last, and asked for its report at the end. It surveys the
// recording's first half minute from the first tone, to tell which sequence
// it carries and where (several side by side are groups of channels, each
// measured as a recording of its own), then measures every channel against
// its sequence.
// The measurement cannot begin before the survey has named the sequence, so
// the frames up to then are held and measured once it has; where they would
// pass `mostHeldBytes` (a long silence before the first tone, many channels
// at a high rate), the recording is wanted a second time from its start.
// Whatever the samples hold, it answers a report.
class LineupAnalysis {
  public:
    // Raises UnsupportedRecording for a format out of range.
    LineupAnalysis(StreamFormat format, AnalysisOptions options);
    ~LineupAnalysis();
    LineupAnalysis(const LineupAnalysis&) = delete;
    LineupAnalysis& operator=(const LineupAnalysis&) = delete;

    // The recording's next frames, interleaved.
    void Add(std::span<const float> interleaved);
    // The recording has been given to its end: answers whether the analysis
    // wants it given once more from its first frame.
    bool PassEnded();
    // Once the last pass has ended. `loudnessLufs` is the recording's
    // integrated loudness, measured beside the analysis over the same frames.
    LineupReport Finish(std::optional<double> loudnessLufs);

  private:
    struct State;
    std::unique_ptr<State> mState;
};

}  // namespace barsandtone::lineup
