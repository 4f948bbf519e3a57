/*
 * Settles the reference first, because whether it keeps phase with the cycle decides which
 * evidence the other channels may use. Each other channel with a tone then takes the first source
 * that has any weight, and its edges only choose among the delays that the phase allows.
 */
#include "Lineup/Sound/DelaySolver.h"

#include <cmath>
#include <numbers>

#include "Lineup/Sound/ToneFit.h"

namespace barsandtone::lineup {
namespace {

// A tone in phase with the cycle counts as upright or upside down when its
// phase at the cycle's start is this close to one or the other; farther off,
// the generator keeps no phase with the cycle and the reference counts as upright.
constexpr double kPhaseKept = 0.6;

double Degrees(double radians) {
    return radians * 180.0 / std::numbers::pi;
}

}  // namespace

void DelaySolver::Solve(std::span<const ChannelTiming> timing,
                        std::span<ChannelMeasure> channels) const {
    if (mReference < 0) return;
    const ChannelTiming& ref = timing[static_cast<std::size_t>(mReference)];
    const double refResidual = ref.drift;
    double refHz = 0.0;
    Polarity refPolarity = Polarity::kNormal;
    bool refPhaseKept = false;
    if (Weighted(ref.phases.atCycleStart, refHz) > 0.0) {
        const double v = std::arg(ref.phases.atCycleStart.at(refHz));
        const bool flip = NearestDelay(v, refHz / mSamplesPerSecond, refResidual).second;
        // A phase of 3.0 read as flipped is 0.14 off and counts as inverted; one of 1.5 is at
        // least 1.5 off either way, so no phase is kept.
        const double off = std::fabs(WrapPhase(v - (flip ? std::numbers::pi : 0.0)));
        if (off < kPhaseKept) {
            refPhaseKept = true;
            refPolarity = flip ? Polarity::kInverted : Polarity::kNormal;
        }
    }
    ChannelMeasure& refMeasure = channels[static_cast<std::size_t>(mReference)];
    if (ref.breaks) {
        refMeasure.delay = 0.0;
        refMeasure.polarity = refPolarity;
    } else {
        refMeasure.phaseDegrees = 0.0;
    }
    for (std::size_t c = 0; c < channels.size(); ++c) {
        if (static_cast<int>(c) == mReference || !channels[c].tone) continue;
        const ChannelTiming& e = timing[c];
        const ChannelPhases& phases = e.phases;
        // With the reference 12 samples late and this channel 60, the coarse delay is 48. Without
        // edges it is 0, which favours the smallest delay.
        const double coarse = e.edgesSeen ? e.drift - refResidual : 0.0;
        ChannelMeasure& measure = channels[c];
        double hz = 0.0;
        if (!e.breaks) {
            if (Weighted(phases.againstReference, hz) > 0.0) {
                measure.phaseDegrees = Degrees(std::arg(phases.againstReference.at(hz)));
            } else if (refPhaseKept && Weighted(phases.atCycleStartAgainstReference, hz) > 0.0) {
                measure.phaseDegrees =
                    Degrees(std::arg(phases.atCycleStartAgainstReference.at(hz)));
            }
            continue;
        }
        if (Weighted(phases.againstReference, hz) > 0.0) {
            const auto [delay, flip] = NearestDelay(std::arg(phases.againstReference.at(hz)),
                                                    hz / mSamplesPerSecond, coarse);
            measure.delay = delay;
            // The flip is relative to the reference, so a channel flipped against an inverted
            // reference is normal.
            measure.polarity = flip != (refPolarity == Polarity::kInverted) ? Polarity::kInverted
                                                                            : Polarity::kNormal;
        } else if (refPhaseKept && Weighted(phases.atCycleStartAgainstReference, hz) > 0.0) {
            const auto [delay, flip] =
                NearestDelay(std::arg(phases.atCycleStartAgainstReference.at(hz)),
                             hz / mSamplesPerSecond, coarse);
            measure.delay = delay;
            // SettleCycle takes only the offset from the reference, not its flip, so this flip is
            // already against the cycle and must not be combined with the reference's polarity.
            measure.polarity = flip ? Polarity::kInverted : Polarity::kNormal;
        } else if (e.edgesSeen) {
            // Edges alone tell no polarity, so that field is left as it was.
            measure.delay = coarse;
            measure.delayFromEdgesOnly = true;
        }
    }
}

}  // namespace barsandtone::lineup
