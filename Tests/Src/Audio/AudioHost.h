#pragma once

// Audio and peak requests sent to the built module as a host sends them, into
// per-channel buffers surrounded by guard values.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "HostRecords.h"
#include "TheModule.h"
#include "ToneSettings.h"

namespace audiotest {

inline constexpr float kGuard = -777.0f;
inline constexpr float kClipRate = 48000.0f;

inline uint32_t Bits(float value) {
    return std::bit_cast<uint32_t>(value);
}

// Host buffers for `channels` channels of `samples` samples each, every one
// preset to kGuard, with guard values on both sides.
class ChannelBuffers {
  public:
    ChannelBuffers(int channels, int64_t samples, float preset = kGuard)
        : mSamples(static_cast<std::size_t>(samples)) {
        for (int c = 0; c < channels; ++c) mStorage.emplace_back(mSamples + 2 * kPad, kGuard);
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
                if (Bits(storage[i]) != Bits(kGuard)) return false;
                if (Bits(storage[storage.size() - 1 - i]) != Bits(kGuard)) return false;
            }
        }
        return true;
    }
    // Every sample of the channel still holds kGuard.
    bool Untouched(int c) const {
        for (std::size_t i = 0; i < mSamples; ++i)
            if (Bits(Channel(c)[i]) != Bits(kGuard)) return false;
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

inline ToneSettings SteadySettings(int32_t channels, float frequency = 1000.0f,
                                   float amplitude = 0.25f, float sampleRate = kClipRate) {
    ToneSettings settings = kDefaultToneSettings;
    settings.sampleRate = sampleRate;
    settings.channelCount = channels;
    settings.channelType = ChannelTypeForCount(channels);
    settings.mode = kModeSteadyTone;
    settings.frequency = frequency;
    settings.amplitude = amplitude;
    return settings;
}

inline ToneSettings IdentifySettings(int32_t format, int32_t channels,
                                     float sampleRate = kClipRate) {
    ToneSettings settings = SteadySettings(channels, 1000.0f, 0.25f, sampleRate);
    settings.mode = kModeIdentifyChannels;
    settings.identifierFormat = format;
    return settings;
}

inline int32_t RenderAudio(const ToneSettings& settings, int64_t startSample, uint32_t count,
                           float** buffers) {
    AudioRequest request{};
    request.startSample = startSample;
    request.sampleCount = count;
    request.channelBuffers = buffers;
    request.storedSettings = &settings;
    return testsupport::TheModule().RenderAudio(request);
}

inline int32_t RenderAudio(const ToneSettings& settings, int64_t startSample, ChannelBuffers& out) {
    return RenderAudio(settings, startSample, static_cast<uint32_t>(out.Samples()), out.Pointers());
}

// A peak request for `count` points per channel; the stored record decides
// when both are given.
inline PeakRequest MakePeakRequest(const ToneSettings* stored, const ToneSettings* privateCopy,
                                   int64_t startSample, float peakRate, int32_t count,
                                   ChannelBuffers& upper, ChannelBuffers& lower) {
    PeakRequest request{};
    request.storedSettings = stored;
    request.privateSettings = privateCopy;
    request.startSample = startSample;
    request.peakRate = peakRate;
    request.peakCount = count;
    request.upperBuffers = upper.Pointers();
    request.lowerBuffers = lower.Pointers();
    return request;
}

inline int32_t RenderPeaks(PeakRequest request) {
    return testsupport::TheModule().RenderPeaks(request);
}

inline int32_t RenderPeaks(const ToneSettings& settings, int64_t startSample, float peakRate,
                           ChannelBuffers& upper, ChannelBuffers& lower) {
    return RenderPeaks(MakePeakRequest(&settings, nullptr, startSample, peakRate,
                                       static_cast<int32_t>(upper.Samples()), upper, lower));
}

}  // namespace audiotest
