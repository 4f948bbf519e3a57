#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace barsandtone::lineup {

// Finds tone bursts about one frame long (half a frame to a frame and a
// half) with a frame of quiet before and after, as a sync frame sounds them,
// in samples fed block by block. A burst begins at its first sample above
// -60 dBFS in any channel.
class BurstFinder {
  public:
    BurstFinder(double sampleRate, int channels, double frameSamples);

    void Feed(std::span<const float> interleaved);
    // The bursts' first samples, counted from the first sample fed, once the
    // last block is in.
    std::vector<int64_t> Finish();

  private:
    void EndRun();

    int mChannels;
    double mFrameSamples;
    int64_t mGapLimit;  // quiet within a burst: a low tone's zero crossings
    int64_t mAt = 0;
    int64_t mQuietSince = 0;           // the first quiet sample of the quiet now
    std::optional<int64_t> mRunStart;  // the loud run now, if any
    int64_t mRunEnd = 0;               // one past its last loud sample
    int64_t mQuietBefore = 0;          // quiet samples before the run
    std::optional<int64_t> mPending;   // a burst whose quiet after is being waited for
    int64_t mPendingEnd = 0;
    std::vector<int64_t> mBursts;
};

}  // namespace barsandtone::lineup
