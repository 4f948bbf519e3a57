#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "Lineup/Sound/SilenceFloor.h"

namespace barsandtone::lineup {

// Sound is judged in frames of 2 ms of every channel.
constexpr double kFrameSeconds = 0.002;

// One frame of every channel, as it closes.
struct SoundFrame {
    int64_t start = 0, length = 0;  // samples
    // Per file channel: the mean square about the channel's DC offset, and
    // its first sample farther than kQuietPeak from that offset (-1: none).
    std::span<const double> meanSquares;
    std::span<const int64_t> firstLoud;
    int64_t firstLoudOfAny = -1;
    int64_t lastLoud = -1;  // of any channel in any frame so far, this one's partial samples too

    bool Quiet(int channel) const {
        return meanSquares[static_cast<std::size_t>(channel)] < kQuietMeanSquare;
    }
    bool AllQuiet() const;
};

// Cuts every channel into frames on a grid of kFrameSeconds from the first
// sample, each measured about the channel's DC offset as known when its
// samples come.
class SoundFrames {
  public:
    using FrameSink = std::function<void(const SoundFrame&)>;

    SoundFrames(int channels, double sampleRate);

    int64_t Length() const { return mLength; }
    // The last sample of any channel farther than kQuietPeak from its offset; -1: none.
    int64_t LastLoud() const { return mLastLoud; }

    // Samples from..to of every file channel, `channels[c][n - from]`, held
    // against `offsets` (per channel); calls `onFrame` for every frame they close.
    void Add(std::span<const std::vector<float>> channels, int64_t from, int64_t to,
             std::span<const double> offsets, const FrameSink& onFrame);

  private:
    void Close(int64_t start, std::span<const double> offsets, const FrameSink& onFrame);

    int64_t mLength = 1;
    std::vector<double> mSums, mLinear, mMeanSquares;
    std::vector<int64_t> mFirstLoudOf;  // per channel, its first loud sample in the frame
    int64_t mFirstLoud = -1;
    int64_t mLastLoud = -1;
};

}  // namespace barsandtone::lineup
