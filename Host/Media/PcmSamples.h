#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace barsandtone::media {

// The integer code of a full-scale float sample in a PCM word of `bits` bits
// (16 or 24): the sample times 2^(bits-1), rounded to nearest (ties to even),
// saturated to the word's range, never dithered, so that line-up tone keeps
// its exact level. This is also how FFmpeg and sox scale float to PCM, so a
// reader that scales back gets the rounded sample.
inline int32_t ToPcmCode(float sample, int bits) {
    const double fullScale = std::ldexp(1.0, bits - 1);
    if (std::isnan(sample)) return 0;
    // The product is exact in double; clamping first keeps lrint in range.
    const double scaled =
        std::clamp(static_cast<double>(sample) * fullScale, -fullScale, fullScale - 1.0);
    return static_cast<int32_t>(std::lrint(scaled));
}

// Interleaves `frames` samples of the module's channel buffers in file
// order: file channel k carries module channel moduleChannelAt[k], each
// sample converted by `convert`.
template <class Sample, class Convert>
void Interleave(std::span<const std::vector<float>> moduleChannels, std::size_t frames,
                const std::vector<int>& moduleChannelAt, std::vector<Sample>& interleaved,
                Convert convert) {
    const std::size_t channels = moduleChannelAt.size();
    interleaved.resize(frames * channels);
    for (std::size_t fileChannel = 0; fileChannel < channels; ++fileChannel) {
        const std::vector<float>& source =
            moduleChannels[static_cast<std::size_t>(moduleChannelAt[fileChannel])];
        for (std::size_t frame = 0; frame < frames; ++frame) {
            interleaved[frame * channels + fileChannel] = convert(source[frame]);
        }
    }
}

// The same as PCM codes of `bits` bits (ToPcmCode): the one place the host
// turns the module's floats into integers, for WAV files and leaders alike.
inline void InterleavePcm(std::span<const std::vector<float>> moduleChannels, std::size_t frames,
                          const std::vector<int>& moduleChannelAt, int bits,
                          std::vector<int32_t>& codes) {
    Interleave(moduleChannels, frames, moduleChannelAt, codes,
               [bits](float sample) { return ToPcmCode(sample, bits); });
}

}  // namespace barsandtone::media
