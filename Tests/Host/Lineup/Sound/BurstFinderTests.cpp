// Finding a sync frame's burst in the sound.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Lineup/Sound/BurstFinder.h"

namespace {

using barsandtone::lineup::BurstFinder;

constexpr double kRate = 48000.0;
// At 48 kHz one frame at 25 fps is 48000 / 25 = 1920 samples, so half a frame is 960 and one and a
// half are 2880.
constexpr double kFrame = 1920.0;  // 25 fps

// Stereo silence with 1 kHz tone (from its zero) over each [first, last).
std::vector<float> Sound(int64_t length, const std::vector<std::pair<int64_t, int64_t>>& tones) {
    std::vector<float> samples(static_cast<std::size_t>(length) * 2, 0.0f);
    for (const auto& [first, last] : tones) {
        for (int64_t n = first; n < last; ++n) {
            const auto v =
                static_cast<float>(0.1 * std::sin(2 * M_PI * 1000.0 * (n - first) / kRate));
            // Samples are interleaved in pairs, so the odd index puts the tone in the second
            // channel alone and the first stays silent.
            samples[static_cast<std::size_t>(n) * 2 + 1] = v;
        }
    }
    return samples;
}

std::vector<int64_t> Bursts(const std::vector<float>& samples, std::size_t block) {
    BurstFinder finder(kRate, 2, kFrame);
    // A block counts stereo pairs, so the step is block * 2 values and no pair is split. The last
    // block may be short: 190000 pairs in blocks of 8192 end with one of 1584.
    for (std::size_t at = 0; at < samples.size(); at += block * 2) {
        const std::size_t n = std::min(block * 2, samples.size() - at);
        finder.Feed(std::span<const float>(samples).subspan(at, n));
    }
    return finder.Finish();
}

struct BurstCase {
    const char* name;
    std::vector<std::pair<int64_t, int64_t>> tones;
    std::vector<int64_t> bursts;
};

TEST(BurstFinder, FindsOneFrameBurstsInQuietOnly) {
    // A burst is expected one sample after its tone begins, since a sine from its zero has 0 as
    // its first sample. Lengths of 1000 and 2800 samples fall just inside the limits, 640 and 5760
    // outside.
    const BurstCase cases[] = {
        {"one frame", {{96000, 97920}}, {96001}},
        {"two, a second apart", {{48000, 49920}, {96000, 97920}}, {48001, 96001}},
        {"just over half a frame, just under one and a half",
         {{48000, 49000}, {96000, 98800}},
         {48001, 96001}},
        {"a third of a frame", {{96000, 96640}}, {}},
        {"three frames", {{96000, 101760}}, {}},
        {"steady tone", {{0, 190000}}, {}},
        {"two a frame's half apart", {{96000, 97920}, {98880, 100800}}, {}},
        {"at the very end", {{188000, 190000}}, {}},
    };
    for (const BurstCase& c : cases) {
        const std::vector<float> sound = Sound(190000, c.tones);
        EXPECT_EQ(Bursts(sound, 8192), c.bursts) << c.name;
        // Blocks of 7 pairs cut each tone many times, so the finder must carry its state from one
        // Feed to the next.
        EXPECT_EQ(Bursts(sound, 7), c.bursts) << c.name << ", in small blocks";
    }
}

}  // namespace
