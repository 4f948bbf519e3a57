/*
 * Picks the strongest phasor sum, and resolves a phase's whole-period and polarity ambiguity by
 * closeness to an expected delay.
 */
#include "Lineup/Sound/PhaseEvidence.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "Lineup/Sound/ToneFit.h"

namespace barsandtone::lineup {

double Weighted(const PhaseSums& sums, double& hz) {
    double best = 0.0;
    for (const auto& [tone, sum] : sums) {
        // Strict, so `hz` keeps the caller's value when no sum exceeds zero.
        if (std::abs(sum) > best) {
            best = std::abs(sum);
            hz = tone;
        }
    }
    return best;
}

std::pair<double, bool> NearestDelay(double phase, double cyclesPerSample, double near) {
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    const double period = 1.0 / cyclesPerSample;
    double bestDelay = 0.0;
    bool bestFlip = false;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const bool flip : {false, true}) {
        const double d0 =
            -WrapPhase(phase - (flip ? std::numbers::pi : 0.0)) / (kTwoPi * cyclesPerSample);
        // Phase -π/2 at 0.01 cycles per sample gives 25; near 130 that becomes 125, flipped 175,
        // so 125 wins.
        const double d = d0 + std::round((near - d0) / period) * period;
        // A tie keeps the unflipped polarity, tried first.
        if (std::fabs(d - near) < bestDistance) {
            bestDistance = std::fabs(d - near);
            bestDelay = d;
            bestFlip = flip;
        }
    }
    return {bestDelay, bestFlip};
}

}  // namespace barsandtone::lineup
