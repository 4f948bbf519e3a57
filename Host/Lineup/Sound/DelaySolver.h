#pragma once

#include <span>

#include "Lineup/Sound/Measurement.h"
#include "Lineup/Sound/PhaseEvidence.h"

namespace barsandtone::lineup {

// What the measurement knows of one channel's timing.
struct ChannelTiming {
    ChannelPhases phases;
    bool edgesSeen = false;  // some of its edges lay near where the clock puts them
    double drift = 0.0;      // samples: how late they lay against the clock, on average
    // Its tone turns on or off in the model: an edge that tells its delay,
    // whatever the tone's period.
    bool breaks = false;
};

// Delay and polarity against the reference channel: from the phase of a tone
// both sound at once, else from tones in phase with the cycle, the ambiguity
// of whole periods (and of half periods with the opposite polarity) settled
// by where the edges lie. A channel without an edge of its own is known only
// modulo its tone's period: it gets a phase, no delay or polarity.
class DelaySolver {
  public:
    // reference: the file channel the others are held against, -1: none;
    // samplesPerSecond: recording samples a sequence second, as the fits
    // took the tones (the sample rate times the speed).
    DelaySolver(int reference, double samplesPerSecond)
        : mReference(reference), mSamplesPerSecond(samplesPerSecond) {}

    // Per file channel: sets delay, delayFromEdgesOnly, polarity and
    // phaseDegrees of `channels` that have a tone, and of the reference.
    void Solve(std::span<const ChannelTiming> timing, std::span<ChannelMeasure> channels) const;

  private:
    int mReference;
    double mSamplesPerSecond;
};

}  // namespace barsandtone::lineup
