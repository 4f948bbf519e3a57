/*
 * Finds the edges a model predicts and feeds them back into the clock that predicted them.
 * PlanCycle opens a window of samples around each expected edge, Add copies incoming samples into
 * the open windows, and a window that has filled is concluded once and dropped. Concluding moves
 * the clock if the channel may time it, then adds to that channel's sums, from which Drift shifts
 * the windows planned next. A cycle must be planned before its samples are added, since a window
 * whose beginning has passed is not opened.
 */
#include "Lineup/Sound/ClockEdges.h"

#include <algorithm>
#include <cmath>

#include "Lineup/Sound/ToneFit.h"

namespace barsandtone::lineup {

struct ClockEdges::Window {
    int channel;
    bool onset;
    bool timing;
    double sequenceSeconds;
    double cyclesPerSample;
    int64_t begin;
    std::vector<float> samples;
    int64_t filled = 0;
};

ClockEdges::ClockEdges(StreamFormat format, const MeasurementPlan& plan,
                       std::optional<int> timingChannel)
    : mFs(format.sampleRate),
      mModel(plan.model),
      mCarries(plan.carries),
      mSilentFrom(plan.silentFromSample),
      mTimingChannel(timingChannel),
      mClock(format.sampleRate, plan.model ? plan.model->cycleSeconds : 1.0, plan.cycleStart,
             plan.speed),
      mSpeed(plan.speed),
      mSums(static_cast<std::size_t>(format.channelCount)) {}

ClockEdges::~ClockEdges() = default;

double ClockEdges::Drift(int channel) const {
    const EdgeSums& e = mSums[static_cast<std::size_t>(channel)];
    if (e.count == 0) return 0.0;
    // The clock is a straight line, so the mean position less the clock at the mean time equals
    // the mean of the single residuals. The drift thus follows the latest fit without the edges
    // being kept.
    const auto n = static_cast<double>(e.count);
    return e.positionSum / n - mClock.At(e.secondsSum / n);
}

bool ClockEdges::EdgesSeen(int channel) const {
    return mSums[static_cast<std::size_t>(channel)].count != 0;
}

void ClockEdges::PlanCycle(int64_t cycle, int64_t now) {
    const SequenceModel& model = *mModel;
    const double cycleAt = static_cast<double>(cycle) * model.cycleSeconds;
    // At 48000 Hz the reach is 2400 samples: a window holds 4800, with the edge expected at index
    // 2400.
    const auto reach = static_cast<int64_t>(std::llround(kEdgeReachSeconds * mFs));
    for (int channel = 0; channel < static_cast<int>(mSums.size()); ++channel) {
        const auto& carried = mCarries[static_cast<std::size_t>(channel)];
        if (!carried) continue;
        const double drift = Drift(channel);
        for (const ChannelEdge& edge : EdgesOfChannel(model, *carried)) {
            const double at = cycleAt + edge.at;
            const int64_t begin = std::llround(mClock.At(at) + drift) - reach;
            if (begin < now) continue;
            const ToneRun& run = model.runs[static_cast<std::size_t>(edge.toneRun)];
            const bool timing = !mTimingChannel || channel == *mTimingChannel;
            mWindows.push_back({channel, edge.onset, timing, at, run.hz / (mFs * mSpeed), begin,
                                std::vector<float>(static_cast<std::size_t>(2 * reach)), 0});
        }
    }
}

void ClockEdges::Add(std::span<const std::vector<float>> channels, int64_t from, int64_t to) {
    for (Window& window : mWindows) Fill(window, channels, from, to);
    // Conclude runs inside the predicate, so it must not add to or remove from mWindows.
    std::erase_if(mWindows, [&](const Window& window) {
        if (window.filled < static_cast<int64_t>(window.samples.size())) return false;
        Conclude(window);
        return true;
    });
}

void ClockEdges::Clear() {
    mWindows.clear();
}

void ClockEdges::Fill(Window& window, std::span<const std::vector<float>> channels, int64_t from,
                      int64_t to) const {
    const int64_t size = static_cast<int64_t>(window.samples.size());
    const int64_t first = std::max(from, window.begin + window.filled);
    const int64_t last = std::min(to, window.begin + size);
    if (first >= last) return;
    if (first != window.begin + window.filled) {  // a gap: the window can no longer fill
        // A full count over an empty buffer makes Add treat the window as complete and Conclude
        // return at once, so it goes without yielding an edge.
        window.filled = size;
        window.samples.clear();
        return;
    }
    const std::vector<float>& buffer = channels[static_cast<std::size_t>(window.channel)];
    std::copy(buffer.begin() + (first - from), buffer.begin() + (last - from),
              window.samples.begin() + (first - window.begin));
    window.filled = last - window.begin;
}

void ClockEdges::Conclude(const Window& window) {
    if (window.samples.empty()) return;
    const std::optional<int64_t> at =
        LocateEdge(window.samples, window.cyclesPerSample, window.onset);
    if (!at) return;
    const double position = static_cast<double>(window.begin + *at);
    // Half the reach, 1200 samples at 48000 Hz. The clock's first edge is taken wherever its
    // window shows it, as there is no measured edge to hold it against.
    const double limit = 0.5 * kEdgeReachSeconds * mFs;
    // An edge far from where the clock puts it is no edge of the line-up (programme, a
    // dropout).
    if (mClock.Edges() > 0 && std::fabs(position - mClock.At(window.sequenceSeconds)) > limit)
        return;
    // An edge after the line-up has fallen silent must not pull the clock, though it may still
    // count towards its channel's drift.
    const bool afterLineup = mSilentFrom && position > static_cast<double>(*mSilentFrom);
    if (window.timing && !afterLineup) {
        mClock.AddEdge(window.sequenceSeconds, position);
        // Later runs are fitted at the rate the edges show, once it differs
        // by more than the fit can bear.
        if (mClock.RateMeasured() && std::fabs(mClock.Rate() / mSpeed - 1.0) > 1e-5)
            mSpeed = mClock.Rate();
    }
    if (mClock.Edges() == 0) return;
    // Taken anew because AddEdge may just have moved the clock.
    const double residual = position - mClock.At(window.sequenceSeconds);
    if (std::fabs(residual) > limit) return;
    EdgeSums& sums = mSums[static_cast<std::size_t>(window.channel)];
    sums.positionSum += position;
    sums.secondsSum += window.sequenceSeconds;
    ++sums.count;
}

}  // namespace barsandtone::lineup
