/*
 * Carries queued phases back to the start of their cycle once the clock can place it. Settle takes
 * whole cycles off the queue, and SettleCycle works out each record's phase at the start, reads
 * from the reference how far that start is off, and adds both the plain and the corrected phases
 * to the channels' sums.
 */
#include "Lineup/Sound/CyclePhases.h"

#include <numbers>

#include "Lineup/Sound/ToneFit.h"

namespace barsandtone::lineup {

void CyclePhases::Settle(const CycleClock& clock, std::optional<int64_t> seen,
                         std::span<ChannelPhases> phases) {
    while (!mPending.empty()) {
        const int64_t cycle = mPending.front().cycle;
        const double cycleEnd = clock.At(static_cast<double>(cycle + 1) * mCycleSeconds);
        // The first cycle that is not ready stops the loop. At the end of the recording nothing
        // waits, and records are dropped if the clock never got an edge.
        if (seen && (clock.Edges() == 0 || cycleEnd + 2.0 * mReach > static_cast<double>(*seen)))
            break;
        std::vector<PendingPhase> settled;
        std::erase_if(mPending, [&](const PendingPhase& p) {
            if (p.cycle != cycle) return false;
            settled.push_back(p);
            return true;
        });
        if (clock.Edges() > 0) SettleCycle(settled, clock, phases);
    }
}

void CyclePhases::SettleCycle(const std::vector<PendingPhase>& records, const CycleClock& clock,
                              std::span<ChannelPhases> phases) const {
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    const double start = clock.At(static_cast<double>(records.front().cycle) * mCycleSeconds);
    std::vector<double> atStart;
    PhaseSums reference;  // here keyed by cycles a sample
    for (const PendingPhase& p : records) {
        const double phase = PhaseAt(start, p.cyclesPerSample) + p.intercept +
                             p.slope * (start - static_cast<double>(p.begin));
        // The quarter turn brings -90 degrees to 0, which DelaySolver reads as upright.
        atStart.push_back(WrapPhase(phase + 0.5 * std::numbers::pi));
        if (p.channel == mReference)
            reference[p.cyclesPerSample] += p.weight * std::polar(1.0, atStart.back());
    }
    double referenceCycles = 0.0;
    const bool referenced = Weighted(reference, referenceCycles) > 0.0;
    const double referenceOffset =
        referenced
            ? NearestDelay(std::arg(reference.at(referenceCycles)), referenceCycles, 0.0).first
            : 0.0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const PendingPhase& p = records[i];
        const double hz = p.hz;
        ChannelPhases& channel = phases[static_cast<std::size_t>(p.channel)];
        channel.atCycleStart[hz] += p.weight * std::polar(1.0, atStart[i]);
        // One offset in samples corrects tones of different pitch, each by its own angle: 4
        // samples at 1/48 cycle a sample are 30 degrees.
        if (referenced && p.channel != mReference) {
            channel.atCycleStartAgainstReference[hz] +=
                p.weight *
                std::polar(1.0, atStart[i] + kTwoPi * p.cyclesPerSample * referenceOffset);
        }
    }
}

}  // namespace barsandtone::lineup
