#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Base/StreamFormat.h"
#include "Lineup/Sound/LineupReport.h"
#include "Lineup/Sound/LineupSequences.h"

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
    // Where every channel fell silent after the line-up, as the survey saw
    // it: edges after it (a countdown's pop, programme) do not set the clock.
    std::optional<int64_t> silentFromSample;
    // How far a run's level may move from the section's first before it is a change.
    double levelToleranceDb = 0.5;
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
    // The delay rests on where edges lie alone, no phase: a codec's filter
    // moves them by several samples without delaying the tone.
    bool delayFromEdgesOnly = false;
    std::optional<Polarity> polarity;
    // Against the reference, where no edge tells delay from polarity: degrees in (-180, 180].
    std::optional<double> phaseDegrees;
    std::optional<double> offset;  // the mean under its tone, linear
    // What the fitted sine leaves of its tone, as a ratio of RMS, and from
    // where it first passed the distortion limit.
    std::optional<double> thdPlusNoise;
    std::optional<int64_t> distortedFrom;
};

// Something seen at a time that the model does not explain: a span of a
// channel where the model sounds and the channel does not, or the reverse; a
// run whose level or frequency moved from the same run's in the first cycle.
struct Finding {
    enum class What { kSilent, kSounds, kLevel, kFrequency, kDistorted, kPolarity };
    What what;
    int channel;
    int64_t from, to;  // samples
    // Level (dBFS), frequency (Hz) or THD+N (dB): as seen, and in the first cycle.
    double seen = 0.0, before = 0.0;
};

struct Measurements {
    int64_t frames = 0;
    std::vector<ChannelMeasure> channels;
    std::optional<double> cycleSamples;      // when the cycle's length could be measured
    std::optional<int64_t> firstCycleStart;  // of the first cycle wholly in the file
    // Where the line-up sounds: from the start of the sound that holds its
    // first recognised tone to the end of the one that holds its last.
    std::optional<int64_t> sectionStart, sectionEnd;
    std::vector<Finding> findings;  // in time order, at most kMostFindings
    int64_t findingsLeftOut = 0;
};

constexpr std::size_t kMostFindings = 256;

// The second pass, over the whole recording: levels, frequencies, phases and
// edges of the tones the plan places, and its clipped samples. Its memory is set by the format and
// the sequence.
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
