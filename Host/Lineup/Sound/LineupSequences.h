#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Lineup/Sound/LineupReport.h"

namespace barsandtone::lineup {

// One channel of a sequence: its name and the tone that identifies it, the one
// its level and frequency are reported for.
struct SequenceChannel {
    const char* name;
    double hz;
    double amplitude;  // linear peak
};

// A run of a sequence's timeline: from..to seconds into the cycle, the channels
// that sound one tone, and at what frequency and peak level. A channel that no
// run names at a time is silent then.
struct ToneRun {
    double from;
    double to;
    double hz;
    double amplitude;   // linear peak
    uint32_t channels;  // bit i: the sequence's channel i sounds
    // A sine at phase 0 where each cycle begins: such a tone tells the polarity
    // of its channel on its own, and the delay of channels that share no tone.
    bool inPhaseWithCycle;
};

// A published line-up sequence as a recording carries it.
struct SequenceModel {
    SequenceId id;
    double cycleSeconds;  // 0: no cycle (the steady tone)
    std::span<const SequenceChannel> channels;
    std::span<const ToneRun> runs;
};

// Every sequence the analysis recognises; the steady tone last.
std::span<const SequenceModel> Sequences();
const SequenceModel& SequenceOf(SequenceId id);

// Where a channel turns on or off within the cycle.
struct ChannelEdge {
    double at;    // seconds into the cycle
    bool onset;   // silence to tone; else tone to silence
    int toneRun;  // the run of the tone on the sounding side
};

// The speaker a sequence's channel is meant for: a fold-down's Lo goes to L.
std::string PositionOf(const std::string& channel);

// The runs a channel sounds in, in time order, and its edges.
std::vector<int> RunsOfChannel(const SequenceModel& model, int channel);
std::vector<ChannelEdge> EdgesOfChannel(const SequenceModel& model, int channel);

// Whether a chain passes a run's tone on a channel: an LFE channel is band
// limited (codecs keep it below 120 Hz), so what a sequence sounds above that
// on it is neither expected nor missed.
bool Passed(const SequenceModel& model, int channel, const ToneRun& run);

// The run a channel sounds in at a time of the cycle, if any.
std::optional<int> RunAt(const SequenceModel& model, int channel, double cycleTime);

}  // namespace barsandtone::lineup
