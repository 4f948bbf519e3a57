#pragma once

// What the module itself gives, asked through the host kit with a settings
// record made by hand: the expected pictures and samples of the media
// framework plug-ins' tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "HostRecords.h"
#include "ModulePicture.h"
#include "TheModule.h"
#include "ToneSettings.h"

namespace frameworktests {

inline ToneSettings Settings(int32_t channels, int32_t mode, int32_t format, float frequency,
                             float sampleRate = 48000.0f) {
    ToneSettings settings = kDefaultToneSettings;
    settings.sampleRate = sampleRate;
    settings.channelCount = channels;
    settings.channelType = ChannelTypeForCount(channels);
    settings.mode = mode;
    settings.identifierFormat = format;
    settings.frequency = frequency;
    return settings;
}

// The module channel of each file channel: stereo, and 5.1 as L R C LFE Ls Rs
// from the module's L R Ls Rs C LFE.
inline const std::vector<int> kStereoOrder = {0, 1};
inline const std::vector<int> kSurroundOrder = {0, 1, 4, 5, 2, 3};

// One request of the module: `count` samples from `start`, interleaved in file order.
inline std::vector<float> ModuleRequest(const ToneSettings& settings, int64_t start, uint32_t count,
                                        const std::vector<int>& fileOrder) {
    std::vector<std::vector<float>> buffers(fileOrder.size(), std::vector<float>(count));
    std::vector<float*> table;
    for (std::vector<float>& buffer : buffers) table.push_back(buffer.data());
    AudioRequest request{};
    request.startSample = start;
    request.sampleCount = count;
    request.channelBuffers = table.data();
    request.storedSettings = &settings;
    EXPECT_EQ(testsupport::TheModule().RenderAudio(request), 0);
    std::vector<float> interleaved;
    for (uint32_t s = 0; s < count; ++s) {
        for (const int channel : fileOrder) interleaved.push_back(buffers[channel][s]);
    }
    return interleaved;
}

// The module's samples from `start` to `end`, asked in requests of `block`
// samples (the last shorter), as a source that plays the clip asks.
inline std::vector<float> ModuleBlocks(const ToneSettings& settings, int64_t start, int64_t end,
                                       uint32_t block, const std::vector<int>& fileOrder) {
    std::vector<float> samples;
    for (int64_t at = start; at < end; at += block) {
        const auto count = static_cast<uint32_t>(std::min<int64_t>(block, end - at));
        const std::vector<float> part = ModuleRequest(settings, at, count, fileOrder);
        samples.insert(samples.end(), part.begin(), part.end());
    }
    return samples;
}

// A sample rounded to 24 bits in a 32-bit word, as FFmpeg and sox read 24-bit PCM.
inline int32_t Code24(float sample) {
    const double scaled =
        std::clamp(static_cast<double>(sample) * 8388608.0, -8388608.0, 8388607.0);
    return static_cast<int32_t>(std::lrint(scaled)) * 256;
}

inline std::vector<int32_t> Codes24(const std::vector<float>& samples) {
    std::vector<int32_t> codes(samples.size());
    std::transform(samples.begin(), samples.end(), codes.begin(), Code24);
    return codes;
}

// The samples before frame n at `sampleRate`: n × rate × den / num, rounded to nearest.
inline int64_t SamplesBefore(int64_t frame, int64_t sampleRate, int64_t num, int64_t den) {
    return (2 * frame * sampleRate * den + num) / (2 * num);
}

// The module's frame as the host makes it into a picture.
using hosttests::ModulePicture;

template <class Word>
std::vector<Word> WordsOf(const std::string& raw) {
    std::vector<Word> words(raw.size() / sizeof(Word));
    std::memcpy(words.data(), raw.data(), words.size() * sizeof(Word));
    return words;
}

// The largest difference between two runs of words of the same length.
template <class Word>
int LargestDifference(const Word* a, const Word* b, std::size_t count) {
    int largest = 0;
    for (std::size_t i = 0; i < count; ++i) {
        largest = std::max(largest, std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i])));
    }
    return largest;
}

}  // namespace frameworktests
