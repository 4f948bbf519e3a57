#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <span>
#include <vector>

#include "Lineup/Sound/LineupAnalysis.h"
#include "Lineup/Sound/Loudness.h"

namespace lineuptests {

// A recording held in memory, handed out in blocks of a chosen size.
class MemoryRecording {
  public:
    MemoryRecording(double sampleRate, int channels, std::vector<float> interleaved,
                    std::size_t blockFrames = 4096)
        : mFormat{sampleRate, channels}, mSamples(std::move(interleaved)), mBlock(blockFrames) {}

    barsandtone::StreamFormat Format() const { return mFormat; }
    std::size_t Read(std::span<float> out) {
        const auto channels = static_cast<std::size_t>(mFormat.channelCount);
        const std::size_t left = (mSamples.size() - mAt) / channels;
        const std::size_t frames = std::min({left, out.size() / channels, mBlock});
        std::copy_n(mSamples.begin() + static_cast<std::ptrdiff_t>(mAt), frames * channels,
                    out.begin());
        mAt += frames * channels;
        return frames;
    }
    void Rewind() { mAt = 0; }

  private:
    barsandtone::StreamFormat mFormat;
    std::vector<float> mSamples;
    std::size_t mBlock;
    std::size_t mAt = 0;
};

// The analysis of `recording`, its blocks pushed to the analysis and to a
// loudness meter as verify pushes them, read again while the analysis asks.
inline barsandtone::lineup::LineupReport AnalyseLineup(
    MemoryRecording& recording, const barsandtone::lineup::AnalysisOptions& options) {
    const barsandtone::StreamFormat format = recording.Format();
    barsandtone::lineup::LineupAnalysis analysis(format, options);
    std::vector<std::string> names = options.expectedNames;
    names.resize(static_cast<std::size_t>(format.channelCount));
    barsandtone::lineup::LoudnessMeter loudness(format, names);
    std::vector<float> block(8192 * static_cast<std::size_t>(format.channelCount));
    bool first = true;
    do {
        recording.Rewind();
        while (const std::size_t frames = recording.Read(block)) {
            const auto samples = std::span<const float>(block).first(
                frames * static_cast<std::size_t>(format.channelCount));
            analysis.Add(samples);
            if (first) loudness.Add(samples);
        }
        first = false;
    } while (analysis.PassEnded());
    return analysis.Finish(loudness.Loudness());
}

// One tone of a synthetic line-up: on a channel from..to seconds into every
// cycle, a sine at phase 0 at sample 0 of the sequence.
struct Burst {
    int channel;
    double from, to;
    double hz;
    double amplitude;
};

struct Synthetic {
    double sampleRate = 48000.0;
    int channels = 2;
    double cycleSeconds = 0.0;  // 0: the bursts are not repeated
    double seconds = 1.0;
    double startSeconds = 0.0;  // where in the sequence the recording begins
    std::vector<Burst> bursts;
};

inline std::vector<float> Render(const Synthetic& s) {
    const auto frames = static_cast<int64_t>(std::llround(s.seconds * s.sampleRate));
    const auto first = static_cast<int64_t>(std::llround(s.startSeconds * s.sampleRate));
    std::vector<float> out(static_cast<std::size_t>(frames * s.channels));
    const auto cycle = std::llround(s.cycleSeconds * s.sampleRate);
    for (int64_t i = 0; i < frames; ++i) {
        const int64_t n = first + i;
        const int64_t at = cycle > 0 ? n % cycle : n;
        for (const Burst& b : s.bursts) {
            // Slot edges fall on whole samples, as a generator places them.
            if (at < std::llround(b.from * s.sampleRate) || at >= std::llround(b.to * s.sampleRate))
                continue;
            const double cycles = std::fmod(static_cast<double>(n) * b.hz / s.sampleRate, 1.0);
            out[static_cast<std::size_t>(i * s.channels + b.channel)] +=
                static_cast<float>(b.amplitude * std::sin(2.0 * std::numbers::pi * cycles));
        }
    }
    return out;
}

inline void AddNoise(std::vector<float>& samples, double peak, unsigned seed = 1) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(static_cast<float>(-peak),
                                                static_cast<float>(peak));
    for (float& x : samples) x += noise(random);
}

// EBU stereo: both channels, the left silent for the last quarter second of
// each three.
inline Synthetic EbuStereo(double hz, double seconds) {
    return {48000.0, 2, 3.0, seconds, 0.0, {{0, 0.0, 2.75, hz, 0.125}, {1, 0.0, 3.0, hz, 0.125}}};
}

// BLITS as its description gives it, in L R C LFE Ls Rs order: each channel
// alone at a frequency of its own, then L and R at 1 kHz with four 0.3 s
// breaks on L, then all six at 2 kHz, 6 dB lower.
inline Synthetic Blits(double seconds) {
    const double a = 0.125, high = 0.0625;
    Synthetic s{48000.0, 6, 13.4, seconds, 0.0, {}};
    s.bursts = {{0, 0.0, 0.6, 880.0, a},  {1, 0.8, 1.4, 880.0, a},  {2, 1.6, 2.2, 1320.0, a},
                {3, 2.4, 3.0, 88.5, a},   {4, 3.2, 3.8, 660.0, a},  {5, 4.0, 4.6, 660.0, a},
                {1, 4.8, 9.9, 1000.0, a}, {0, 4.8, 5.8, 1000.0, a}, {0, 6.1, 6.4, 1000.0, a},
                {0, 6.7, 7.0, 1000.0, a}, {0, 7.3, 7.6, 1000.0, a}, {0, 7.9, 9.9, 1000.0, a}};
    for (int c = 0; c < 6; ++c) s.bursts.push_back({c, 10.2, 13.2, 2000.0, high});
    return s;
}

// Two recordings of the same length side by side, the channels of `first`
// before those of `second`.
inline std::vector<float> SideBySide(const std::vector<float>& first, int firstChannels,
                                     const std::vector<float>& second, int secondChannels) {
    const auto a = static_cast<std::size_t>(firstChannels);
    const auto b = static_cast<std::size_t>(secondChannels);
    const std::size_t frames = std::min(first.size() / a, second.size() / b);
    std::vector<float> both;
    both.reserve(frames * (a + b));
    for (std::size_t n = 0; n < frames; ++n) {
        both.insert(both.end(), first.begin() + static_cast<std::ptrdiff_t>(n * a),
                    first.begin() + static_cast<std::ptrdiff_t>((n + 1) * a));
        both.insert(both.end(), second.begin() + static_cast<std::ptrdiff_t>(n * b),
                    second.begin() + static_cast<std::ptrdiff_t>((n + 1) * b));
    }
    return both;
}

}  // namespace lineuptests
