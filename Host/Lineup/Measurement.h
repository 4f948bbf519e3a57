#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Lineup/LineupReport.h"
#include "Lineup/LineupSequences.h"
#include "Lineup/SampleSource.h"

namespace barsandtone::lineup {

// What the second pass measures, and against what.
struct MeasurementPlan {
    const SequenceModel* model = nullptr;     // a cyclic sequence; null: none
    double speed = 1.0;                       // recording seconds per sequence second
    double cycleStart = 0.0;                  // a sample position where a cycle begins, to a few ms
    std::vector<std::optional<int>> carries;  // per file channel
    // A steady tone: its frequency to within a few tenths of a per cent, and
    // the file channels that hold it.
    double steadyHz = 0.0;
    std::vector<int> steadyChannels;
    std::vector<std::string> channelNames;  // per file channel, for loudness weighting
};

struct ToneMeasure {
    double amplitude;  // linear peak
    double hz;
};

struct ChannelMeasure {
    float peak = 0.0f;
    int64_t clipped = 0;
    std::optional<ToneMeasure> tone;  // of the channel's identifying tone
    std::optional<double> delay;      // samples, against the reference channel
    std::optional<Polarity> polarity;
};

struct Measurements {
    int64_t frames = 0;
    std::vector<ChannelMeasure> channels;
    std::optional<double> cycleSamples;      // when the cycle's length could be measured
    std::optional<int64_t> firstCycleStart;  // of the first cycle wholly in the file
    std::optional<double> loudness;          // LUFS
};

// The second pass, over the whole recording: levels, frequencies, phases and
// edges of the tones the plan places, the recording's loudness and its
// clipped samples. Its memory is set by the format and the sequence.
class Measurement {
  public:
    Measurement(StreamFormat format, MeasurementPlan plan);
    ~Measurement();
    Measurement(const Measurement&) = delete;
    Measurement& operator=(const Measurement&) = delete;

    void Add(std::span<const float> interleaved);
    Measurements Finish();

  private:
    class Impl;
    std::unique_ptr<Impl> mImpl;
};

}  // namespace barsandtone::lineup
