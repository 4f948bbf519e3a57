/*
 * Walks the samples once, carrying its state from block to block, so a burst may straddle two
 * blocks. Loud samples build a run, EndRun keeps a lone run of fitting length as pending, and a
 * frame of quiet after it moves it to the results. Finish belongs after the last Feed.
 */
#include "Lineup/Sound/BurstFinder.h"

#include <algorithm>
#include <cmath>

namespace barsandtone::lineup {
namespace {

constexpr float kLoud = 0.001f;  // -60 dBFS

}  // namespace

BurstFinder::BurstFinder(double sampleRate, int channels, double frameSamples)
    : mChannels(std::max(1, channels)),
      mFrameSamples(frameSamples),
      mGapLimit(static_cast<int64_t>(std::ceil(sampleRate * 0.005))) {}

void BurstFinder::Feed(std::span<const float> interleaved) {
    const auto channels = static_cast<std::size_t>(mChannels);
    for (std::size_t i = 0; i + channels <= interleaved.size(); i += channels) {
        bool loud = false;
        for (std::size_t c = 0; c < channels; ++c) {
            if (!(std::fabs(interleaved[i + c]) <= kLoud)) loud = true;  // NaN is loud too
        }
        if (loud) {
            // The quiet branch has not yet ended a run whose gap is just one sample over the limit
            // (241 at 48 kHz, limit 240), so the test is repeated here.
            if (mRunStart && mAt - mRunEnd > mGapLimit) EndRun();
            if (!mRunStart) {
                mRunStart = mAt;
                mQuietBefore = mAt - mQuietSince;
            }
            mRunEnd = mAt + 1;
            mQuietSince = mAt + 1;
        } else {
            if (mRunStart && mAt - mRunEnd > mGapLimit) EndRun();
            if (mPending && !mRunStart &&
                mAt - mPendingEnd >= static_cast<int64_t>(mFrameSamples)) {
                mBursts.push_back(*mPending);
                mPending.reset();
            }
        }
        ++mAt;
    }
}

void BurstFinder::EndRun() {
    const int64_t length = mRunEnd - *mRunStart;
    // A burst waiting for its quiet after has a neighbour: neither is one.
    const bool alone = !mPending;
    mPending.reset();
    // With frames of 1920 samples, a run of 960 to 2880 fits.
    if (alone && mQuietBefore >= static_cast<int64_t>(mFrameSamples) &&
        length >= mFrameSamples * 0.5 && length <= mFrameSamples * 1.5) {
        mPending = *mRunStart;
        mPendingEnd = mRunEnd;
    }
    mRunStart.reset();
}

std::vector<int64_t> BurstFinder::Finish() {
    // mAt is now one past the last sample fed, so closing quiet of exactly one frame is enough.
    if (mRunStart && mAt - mRunEnd > mGapLimit) EndRun();
    if (mPending && !mRunStart && mAt - mPendingEnd >= static_cast<int64_t>(mFrameSamples)) {
        mBursts.push_back(*mPending);
        mPending.reset();
    }
    return mBursts;
}

}  // namespace barsandtone::lineup
