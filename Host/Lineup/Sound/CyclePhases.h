#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "Lineup/Sound/CycleClock.h"
#include "Lineup/Sound/PhaseEvidence.h"

namespace barsandtone::lineup {

// A tone's phase at a cycle's start, measured on one run, waiting until the
// clock has placed that start.
struct PendingPhase {
    int channel;
    double cyclesPerSample;
    int64_t cycle;
    int64_t begin;
    double intercept;  // phase against the fit's basis at `begin`
    double slope;      // radians a sample beyond the basis frequency
    double weight;
    double hz;  // the sequence's, the key its evidence is kept under
};

// The phases of tones in phase with the cycle, held until the clock has
// placed their cycle: every edge of that cycle is in, or the recording has
// ended. A cycle at a time: the clock may place a cycle's start a sample off,
// which moves every channel's phase alike, so each is held against the
// reference's in the same cycle.
class CyclePhases {
  public:
    // edgeReach: samples either side of where the clock puts an edge that it
    // is looked for.
    CyclePhases(double cycleSeconds, double edgeReach, int reference)
        : mCycleSeconds(cycleSeconds), mReach(edgeReach), mReference(reference) {}

    void Add(const PendingPhase& phase) { mPending.push_back(phase); }
    // Adds to `phases` (per file channel) those of every cycle the clock has
    // placed once `seen` samples are in; no `seen`: the recording has ended,
    // those of every cycle still waiting.
    void Settle(const CycleClock& clock, std::optional<int64_t> seen,
                std::span<ChannelPhases> phases);

  private:
    void SettleCycle(const std::vector<PendingPhase>& records, const CycleClock& clock,
                     std::span<ChannelPhases> phases) const;

    double mCycleSeconds, mReach;
    int mReference;
    std::deque<PendingPhase> mPending;
};

}  // namespace barsandtone::lineup
