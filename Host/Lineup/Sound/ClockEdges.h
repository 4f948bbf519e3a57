#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "Lineup/Sound/CycleClock.h"
#include "Lineup/Sound/LineupSequences.h"
#include "Lineup/Sound/Measurement.h"

namespace barsandtone::lineup {

// Edges are looked for this far either side of where the clock puts them.
constexpr double kEdgeReachSeconds = 0.05;

// The edges of a cyclic line-up and the clock they set: a window of samples
// either side of where the clock puts each edge the model gives a channel,
// the edge located once the window is full, and per channel how late its
// edges lie against the clock.
class ClockEdges {
  public:
    // timingChannel: the one file channel whose edges set the clock; none:
    // every channel's do.
    ClockEdges(StreamFormat format, const MeasurementPlan& plan, std::optional<int> timingChannel);
    ~ClockEdges();

    const CycleClock& Clock() const { return mClock; }
    // Recording seconds a sequence second, as the fits take it: the clock's
    // rate, once it differs from the plan's by more than a fit can bear.
    double Speed() const { return mSpeed; }
    // How late a channel's edges lie against the clock, on average (samples;
    // 0 before any), and whether any lay near where the clock puts them.
    double Drift(int channel) const;
    bool EdgesSeen(int channel) const;

    // The windows of a cycle's edges that begin at or after `now`.
    void PlanCycle(int64_t cycle, int64_t now);
    // Samples from..to of every file channel, `channels[c][n - from]`.
    void Add(std::span<const std::vector<float>> channels, int64_t from, int64_t to);
    // Drops the windows still open: the recording has ended.
    void Clear();

  private:
    struct Window;
    struct EdgeSums {
        double positionSum = 0.0, secondsSum = 0.0;
        int64_t count = 0;
    };

    void Fill(Window& window, std::span<const std::vector<float>> channels, int64_t from,
              int64_t to) const;
    void Conclude(const Window& window);

    double mFs;
    const SequenceModel* mModel;
    std::vector<std::optional<int>> mCarries;
    std::optional<int64_t> mSilentFrom;
    std::optional<int> mTimingChannel;
    CycleClock mClock;
    double mSpeed;
    std::vector<Window> mWindows;
    std::vector<EdgeSums> mSums;  // per file channel
};

}  // namespace barsandtone::lineup
