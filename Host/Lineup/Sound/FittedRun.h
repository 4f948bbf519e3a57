#pragma once

#include <complex>
#include <cstdint>

namespace barsandtone::lineup {

// A run of one channel that held its tone in three fit blocks or more, as
// the fits measured it once all of it was in.
struct FittedRun {
    int channel;
    int run;           // in the model's runs; 0 for the steady tone's seconds
    int64_t from, to;  // samples: the first holding block's start, the last one's end
    double amplitude;  // linear peak, the blocks' mean
    double hz;
    // What the fitted sine leaves of its tone in the run's median block, as a
    // ratio of RMS; clean when the basis lay close enough to the tone's
    // frequency for that to be distortion, not the tone itself.
    double distortion;
    bool clean;
    std::complex<double> againstReference;  // sum of z · conj(z_ref), 0: no reference
};

}  // namespace barsandtone::lineup
