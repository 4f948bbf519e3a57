#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <vector>

namespace lineuptests {

// A signal held channel by channel, as the measurement's parts take it.
using ChannelSignals = std::vector<std::vector<float>>;

// Adds a sine to samples [from, to) of a channel, at phase 0 at `from`.
inline void AddTone(std::vector<float>& channel, double sampleRate, double hz, double amplitude,
                    int64_t from, int64_t to) {
    for (int64_t n = from; n < to; ++n) {
        const double cycles = std::fmod(static_cast<double>(n - from) * hz / sampleRate, 1.0);
        channel[static_cast<std::size_t>(n)] +=
            static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * cycles));
    }
}

// Hands the signals out in blocks of `blockFrames`, as `add(block, from, to)`
// with `block[c][n - from]`.
template <class Add>
void InBlocks(const ChannelSignals& signals, std::size_t blockFrames, Add&& add) {
    const std::size_t frames = signals.front().size();
    std::vector<std::vector<float>> block(signals.size());
    for (std::size_t at = 0; at < frames; at += blockFrames) {
        const std::size_t end = std::min(frames, at + blockFrames);
        for (std::size_t c = 0; c < signals.size(); ++c)
            block[c].assign(signals[c].begin() + static_cast<std::ptrdiff_t>(at),
                            signals[c].begin() + static_cast<std::ptrdiff_t>(end));
        add(std::span<const std::vector<float>>(block), static_cast<int64_t>(at),
            static_cast<int64_t>(end));
    }
}

}  // namespace lineuptests
