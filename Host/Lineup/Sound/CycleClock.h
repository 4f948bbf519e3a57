#pragma once

#include <cmath>
#include <cstdint>

namespace barsandtone::lineup {

// Maps sequence time onto the recording: position = offset + rate · (sequence
// seconds · sample rate), fitted by least squares to the edges of the timing
// channels as they are found. Until the edges can tell its rate, the clock
// keeps the rate it was given and fits only its offset.
class CycleClock {
  public:
    CycleClock(double sampleRate, double cycleSeconds, double offset, double rate)
        : mFs(sampleRate), mCycle(cycleSeconds), mOffset(offset), mRate(rate), mPriorRate(rate) {}

    double At(double sequenceSeconds) const { return mOffset + mRate * sequenceSeconds * mFs; }
    double SequenceSecondsAt(double position) const { return (position - mOffset) / (mRate * mFs); }
    double CycleSamples() const { return mRate * mCycle * mFs; }
    double Rate() const { return mRate; }
    // The cycle a position lies in; cycle 0 begins at the offset.
    int64_t CycleAt(double position) const {
        return static_cast<int64_t>(std::floor((position - mOffset) / CycleSamples()));
    }
    int64_t Edges() const { return static_cast<int64_t>(mN); }
    // Whether the edges span enough time to measure the clock's rate: three
    // or more, spread by more than half a second (RMS) about their mean.
    bool RateMeasured() const { return mN >= 3 && SpreadX() / mN > std::pow(0.5 * mFs, 2); }

    void AddEdge(double sequenceSeconds, double position);

  private:
    double SpreadX() const { return mSxx - mSx * mSx / mN; }

    double mFs, mCycle, mOffset, mRate, mPriorRate;
    double mN = 0, mSx = 0, mSy = 0, mSxx = 0, mSxy = 0;
};

}  // namespace barsandtone::lineup
