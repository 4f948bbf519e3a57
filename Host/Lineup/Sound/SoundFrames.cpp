/*
 * Gathers each channel's sum of squares, plain sum and loud sample positions over a fixed grid of
 * frames, and hands a frame to the caller's sink as it completes. Add may stop inside a frame: the
 * sums wait in the members until a later call fills it, so calls must follow on from one another,
 * with `from` at the previous `to`.
 */
#include "Lineup/Sound/SoundFrames.h"

#include <algorithm>
#include <cmath>

namespace barsandtone::lineup {

bool SoundFrame::AllQuiet() const {
    for (std::size_t c = 0; c < meanSquares.size(); ++c) {
        if (!Quiet(static_cast<int>(c))) return false;
    }
    return true;
}

SoundFrames::SoundFrames(int channels, double sampleRate)
    : mLength(std::max<int64_t>(1, std::llround(kFrameSeconds * sampleRate))),
      mSums(static_cast<std::size_t>(channels), 0.0),
      mLinear(static_cast<std::size_t>(channels), 0.0),
      mMeanSquares(static_cast<std::size_t>(channels), 0.0),
      mFirstLoudOf(static_cast<std::size_t>(channels), -1) {}

void SoundFrames::Add(std::span<const std::vector<float>> channels, int64_t from, int64_t to,
                      std::span<const double> offsets, const FrameSink& onFrame) {
    int64_t n = from;
    while (n < to) {
        // The grid counts from sample 0, not from `from`: at 48 kHz a frame is 96 samples, so n =
        // 100 belongs to the frame that ends at 192.
        const int64_t frameEnd = (n / mLength + 1) * mLength;
        const int64_t stop = std::min(frameEnd, to);
        for (std::size_t c = 0; c < mSums.size(); ++c) {
            const float* x = channels[c].data() + (n - from);
            const auto offset = static_cast<float>(offsets[c]);
            double sum = 0.0, linear = 0.0;
            int64_t first = -1, last = -1;
            for (int64_t k = n; k < stop; ++k, ++x) {
                sum += static_cast<double>(*x) * *x;
                linear += *x;
                if (std::fabs(*x - offset) > kQuietPeak) {
                    if (first < 0) first = k;
                    last = k;
                }
            }
            mSums[c] += sum;
            mLinear[c] += linear;
            if (first >= 0 && mFirstLoudOf[c] < 0) mFirstLoudOf[c] = first;
            if (first >= 0) {
                if (mFirstLoud < 0 || first < mFirstLoud) mFirstLoud = first;
                mLastLoud = std::max(mLastLoud, last);
            }
        }
        n = stop;
        if (n == frameEnd) Close(frameEnd - mLength, offsets, onFrame);
    }
}

void SoundFrames::Close(int64_t start, std::span<const double> offsets, const FrameSink& onFrame) {
    for (std::size_t c = 0; c < mSums.size(); ++c) {
        double& sum = mSums[c];
        double& linear = mLinear[c];
        // Around the channel's DC offset, not the frame's mean: 2 ms near
        // a low tone's peak barely moves.
        const double offset = offsets[c];
        const double mean = linear / static_cast<double>(mLength);
        // This is the mean of (x - offset)² multiplied out, so the closing call's offset serves
        // the whole frame, even samples from an earlier call. Rounding could leave it just below
        // 0, hence the max.
        mMeanSquares[c] = std::max(
            0.0, sum / static_cast<double>(mLength) - 2.0 * offset * mean + offset * offset);
        sum = linear = 0.0;
    }
    // The spans point into members that the next frame overwrites, so a sink must copy what it
    // keeps. mLastLoud is not reset with the rest: it runs on over all frames.
    onFrame({start, mLength, mMeanSquares, mFirstLoudOf, mFirstLoud, mLastLoud});
    mFirstLoud = -1;
    std::fill(mFirstLoudOf.begin(), mFirstLoudOf.end(), -1);
}

}  // namespace barsandtone::lineup
