/*
 * Picks out the sound and the picture of a sync frame: short tone bursts in a sample stream and a
 * single bright frame in a row of mean lumas. Feed cuts the samples into loud runs and carries the
 * current run across block borders. EndRun tests a finished run's length and the quiet before it,
 * then holds it as pending until a frame of quiet has followed. Finish comes last and settles what
 * the end of the samples leaves open.
 */
#include "Lineup/SyncAnalysis.h"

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
            // The quiet branch tests the gap before counting its own sample, so a gap just one
            // sample over the limit is first caught here. At 48 kHz the limit is 240 samples, and
            // a gap of 241 splits the run.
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
    // At 48 kHz and 25 frames a second a frame is 1920 samples, so runs of 960 to 2880 samples
    // pass.
    if (alone && mQuietBefore >= static_cast<int64_t>(mFrameSamples) &&
        length >= mFrameSamples * 0.5 && length <= mFrameSamples * 1.5) {
        mPending = *mRunStart;
        mPendingEnd = mRunEnd;
    }
    mRunStart.reset();
}

std::vector<int64_t> BurstFinder::Finish() {
    if (mRunStart && mAt - mRunEnd > mGapLimit) EndRun();
    if (mPending && !mRunStart && mAt - mPendingEnd >= static_cast<int64_t>(mFrameSamples)) {
        mBursts.push_back(*mPending);
        mPending.reset();
    }
    return mBursts;
}

double MeanLuma(const CodePicture& picture) {
    double sum = 0.0;
    for (const uint16_t code : picture.y) sum += code;
    return picture.y.empty() ? 0.0 : sum / static_cast<double>(picture.y.size());
}

std::optional<std::size_t> FindFlash(std::span<const double> meanLumas, int bits) {
    if (meanLumas.size() < 3) return std::nullopt;
    std::vector<double> sorted(meanLumas.begin(), meanLumas.end());
    // With an even count this gives the upper of the two middle values. At 10 bits a flash must
    // clear it by 256 codes.
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double median = sorted[sorted.size() / 2];
    const double range = std::ldexp(1.0, bits);
    std::optional<std::size_t> flash;
    for (std::size_t i = 0; i < meanLumas.size(); ++i) {
        if (meanLumas[i] - median < 0.25 * range) continue;
        // Its neighbours are held to it, not to the median: the countdown
        // before a sync frame is brighter than the black after it.
        const bool single =
            (i == 0 || meanLumas[i] - meanLumas[i - 1] >= 0.25 * range) &&
            (i + 1 == meanLumas.size() || meanLumas[i] - meanLumas[i + 1] >= 0.25 * range);
        // A flash held equally bright for two frames fails here, as neither frame stands above the
        // other.
        if (!single || flash) return std::nullopt;
        flash = i;
    }
    return flash;
}

}  // namespace barsandtone::lineup
