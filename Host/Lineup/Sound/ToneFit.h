#pragma once

#include <complex>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace barsandtone::lineup {

// A sine of known frequency fitted by least squares to blocks of a fixed
// length, with the block's mean: x[j] = p cos(wj) + q sin(wj) + dc. Fitting all
// three at once keeps the fit exact for blocks of any length, where a plain
// correlation would leak the tone's negative frequency into its amplitude. The
// squares are weighted by a Hann window: a tone slightly off the basis
// frequency then costs the amplitude almost nothing, whatever its phase.
class ToneBasis {
  public:
    ToneBasis(double cyclesPerSample, int64_t blockLength);

    double CyclesPerSample() const { return mCyclesPerSample; }
    int64_t BlockLength() const { return mBlockLength; }
    // The weighted basis: window·cos, window·sin and the window.
    std::span<const float> Cosines() const { return mCos; }
    std::span<const float> Sines() const { return mSin; }
    std::span<const float> Weights() const { return mWeight; }

    // The sums of x times each weighted basis function over one block, as a
    // phasor: its magnitude the tone's peak amplitude, its angle the cosine
    // phase at the block's first sample.
    std::complex<double> Solve(double sumX, double sumCos, double sumSin) const;

    // The whole fit of one block, from the same sums and the weighted sum of
    // squares: the tone, the block's mean, and what the two leave unexplained,
    // as a mean square.
    struct BlockFit {
        std::complex<double> phasor;
        double offset;
        double residualMeanSquare;
    };
    BlockFit Fit(double sumX, double sumCos, double sumSin, double sumSquares) const;

  private:
    double mCyclesPerSample;
    int64_t mBlockLength;
    std::vector<float> mCos, mSin, mWeight;
    double mInverse[3][3];
    double mWeightSum = 0.0;
};

// The tone's phase at sample n of a stream: 2π·n·cyclesPerSample reduced to
// (-π, π], exact for any n a file can reach.
double PhaseAt(double n, double cyclesPerSample);

double WrapPhase(double radians);

// Where a tone begins (onset) or ends within a window of samples that holds
// silence on one side and the tone on the other: the sample at which a step
// between silence and the sine fitted to the window's tone side explains the
// window best. Empty when the window's tone side holds no clear tone.
std::optional<int64_t> LocateEdge(std::span<const float> window, double cyclesPerSample,
                                  bool onset);

}  // namespace barsandtone::lineup
