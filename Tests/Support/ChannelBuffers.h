#pragma once

// Per-channel sample buffers as a host hands them over, with guard values on
// both sides, and the bit-exact check of a channel's samples.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace testsupport {

// A float that no request writes: the guards and the untouched samples.
inline constexpr float kGuardSample = -777.0f;

inline uint32_t Bits(float value) {
    return std::bit_cast<uint32_t>(value);
}

// `channels` buffers of `samples` samples each, every one preset to `preset`,
// with kGuardSample values on both sides.
class ChannelBuffers {
  public:
    ChannelBuffers(int channels, int64_t samples, float preset = kGuardSample)
        : mSamples(static_cast<std::size_t>(samples)) {
        for (int c = 0; c < channels; ++c) mStorage.emplace_back(mSamples + 2 * kPad, kGuardSample);
        for (auto& storage : mStorage) {
            std::fill(storage.begin() + kPad, storage.end() - kPad, preset);
            mPointers.push_back(storage.data() + kPad);
        }
    }

    // Moves keep the samples where they are; a copy would point into the original.
    ChannelBuffers(const ChannelBuffers&) = delete;
    ChannelBuffers& operator=(const ChannelBuffers&) = delete;
    ChannelBuffers(ChannelBuffers&&) = default;
    ChannelBuffers& operator=(ChannelBuffers&&) = default;

    float** Pointers() { return mPointers.data(); }
    int Channels() const { return static_cast<int>(mStorage.size()); }
    std::size_t Samples() const { return mSamples; }
    const float* Channel(int c) const { return mPointers[static_cast<std::size_t>(c)]; }
    float* Channel(int c) { return mPointers[static_cast<std::size_t>(c)]; }

    bool GuardsIntact() const {
        for (const auto& storage : mStorage) {
            for (std::size_t i = 0; i < kPad; ++i) {
                if (Bits(storage[i]) != Bits(kGuardSample)) return false;
                if (Bits(storage[storage.size() - 1 - i]) != Bits(kGuardSample)) return false;
            }
        }
        return true;
    }
    // Every sample of the channel still holds kGuardSample.
    bool Untouched(int c) const {
        for (std::size_t i = 0; i < mSamples; ++i)
            if (Bits(Channel(c)[i]) != Bits(kGuardSample)) return false;
        return true;
    }
    // Every sample of the channel is exactly +0.0.
    bool Silent(int c) const {
        for (std::size_t i = 0; i < mSamples; ++i)
            if (Bits(Channel(c)[i]) != 0u) return false;
        return true;
    }

  private:
    static constexpr std::size_t kPad = 16;
    std::size_t mSamples;
    std::vector<std::vector<float>> mStorage;
    std::vector<float*> mPointers;
};

// The first expected.size() samples of `actual` are those of `expected`, bit
// for bit; a failure names the channel and the first sample that differs.
inline void ExpectChannelIs(const float* actual, const std::vector<float>& expected, int channel) {
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(Bits(actual[i]), Bits(expected[i]))
            << "channel " << channel << " sample " << i << ": " << actual[i] << " instead of "
            << expected[i];
}

}  // namespace testsupport
