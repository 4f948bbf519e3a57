#pragma once

#include <complex>
#include <map>
#include <utility>

namespace barsandtone::lineup {

// Sums of phasors by tone: the sequence's frequency (Hz) of the runs they
// were measured on.
using PhaseSums = std::map<double, std::complex<double>>;

// What a channel's runs told of its phase.
struct ChannelPhases {
    PhaseSums againstReference;  // by tone: sum of z · conj(z_ref), blocks both sound
    // By tone: sums of e^(i·(phase at the cycle's start + π/2)), as measured
    // and with the reference's offset in that cycle taken out.
    PhaseSums atCycleStart;
    PhaseSums atCycleStartAgainstReference;
};

// The strongest of the sums: answers its magnitude (0 when there is none) and
// sets `hz` to its tone.
double Weighted(const PhaseSums& sums, double& hz);

// The delay (samples) nearest `near` among those a phase difference allows,
// for the same polarity and for the opposite one; answers the delay and
// whether the polarity flips.
std::pair<double, bool> NearestDelay(double phase, double cyclesPerSample, double near);

}  // namespace barsandtone::lineup
