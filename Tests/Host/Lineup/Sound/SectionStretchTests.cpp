// Where the line-up sounds, on its own: stretches of sound cut from 2 ms
// frames, the runs the fits found their tone in, and the first whole cycle.

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <vector>

#include "ChannelSignals.h"
#include "Lineup/Sound/SectionStretch.h"
#include "Lineup/Sound/SoundFrames.h"

namespace barsandtone::lineup {
namespace {

using lineuptests::AddTone;
using lineuptests::ChannelSignals;

constexpr double kRate = 48000.0;
constexpr int64_t kBlock = 960;      // 20 ms, the fits' longest block here
constexpr int64_t kLength = 288000;  // 6 s
// The tone: 1 kHz from 0.5 s to 2.5 s, its runs fitted from 30 ms inside it.
constexpr int64_t kToneFrom = 24000, kToneTo = 120000;
constexpr int64_t kFitFrom = kToneFrom + 1440, kFitTo = kToneTo - 1440;

ChannelSignals Tone() {
    ChannelSignals signals(2, std::vector<float>(kLength));
    AddTone(signals[1], kRate, 1000.0, 0.25, kToneFrom, kToneTo);
    return signals;
}

void AddNoise(ChannelSignals& signals, int64_t from, int64_t to) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> noise(-0.2f, 0.2f);
    for (int64_t n = from; n < to; ++n) signals[0][static_cast<std::size_t>(n)] += noise(random);
}

std::optional<SectionBounds> SectionOf(const ChannelSignals& signals,
                                       const std::vector<Finding>& findings = {}) {
    SoundFrames frames(2, kRate);
    SectionStretch stretch(kRate);
    const std::vector<double> offsets(2, 0.0);
    lineuptests::InBlocks(signals, 4096, [&](auto block, int64_t from, int64_t to) {
        frames.Add(block, from, to, offsets,
                   [&](const SoundFrame& frame) { stretch.Frame(frame); });
        // The runs as the fits hand them over: once the samples they end at are in.
        for (int64_t run = kFitFrom; run < kFitTo; run += 24000) {
            const int64_t end = std::min(run + 24000, kFitTo);
            if (end > from && end <= to) stretch.Evidence(run, end);
        }
    });
    return stretch.Finish(frames.LastLoud(), findings, kBlock, kLength);
}

TEST(SectionStretch, ATonesSectionIsTheToneBetweenSilences) {
    const std::optional<SectionBounds> section = SectionOf(Tone());
    ASSERT_TRUE(section);
    EXPECT_EQ(section->start, kToneFrom);
    EXPECT_EQ(section->end, kToneTo);
}

// Sound that runs on into the tone or out of it without a break is not the
// line-up's: the section ends within 0.1 s of the runs, not with the noise.
TEST(SectionStretch, SoundWithoutABreakEitherSideIsCutSoonAfterTheRuns) {
    ChannelSignals signals = Tone();
    AddNoise(signals, 0, kToneFrom);
    AddNoise(signals, kToneTo, kLength);
    const std::optional<SectionBounds> section = SectionOf(signals);
    ASSERT_TRUE(section);
    EXPECT_LE(section->start, kFitFrom);
    EXPECT_GE(section->start, kFitFrom - 4800);
    EXPECT_GE(section->end, kFitTo);
    EXPECT_LE(section->end, kFitTo + 4800);
}

TEST(SectionStretch, SoundTheLineUpHoldsSilentAfterItsLastRunEndsIt) {
    ChannelSignals signals = Tone();
    AddNoise(signals, kToneTo - 100, kToneTo + 24000);
    const Finding sounds{Finding::What::kSounds, 0, kToneTo - 100, kToneTo + 24000};
    const std::optional<SectionBounds> section = SectionOf(signals, {sounds});
    ASSERT_TRUE(section);
    EXPECT_EQ(section->end, kToneTo - 100);
}

TEST(SectionStretch, WithoutARunThereIsNoSection) {
    SoundFrames frames(2, kRate);
    SectionStretch stretch(kRate);
    const std::vector<double> offsets(2, 0.0);
    lineuptests::InBlocks(Tone(), 4096, [&](auto block, int64_t from, int64_t to) {
        frames.Add(block, from, to, offsets,
                   [&](const SoundFrame& frame) { stretch.Frame(frame); });
    });
    EXPECT_FALSE(stretch.Finish(frames.LastLoud(), {}, kBlock, kLength));
}

// A clock whose cycles of 3 s begin at sample 1000 + k·144000; the cycle
// that begins at or after the section's start (to a sample) and ends within
// the recording.
struct CycleCase {
    std::optional<int64_t> sectionStart;
    int64_t seen;
    std::optional<int64_t> first;
};

class FirstCycle : public testing::TestWithParam<CycleCase> {};

TEST_P(FirstCycle, IsTheFirstWholeOneInTheSection) {
    CycleClock clock(kRate, 3.0, 0.0, 1.0);
    clock.AddEdge(2.75, 1000.0 + 2.75 * kRate);
    const CycleCase& k = GetParam();
    EXPECT_EQ(FirstWholeCycle(clock, 3.0, k.sectionStart, k.seen), k.first);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstCycle,
    testing::Values(CycleCase{std::nullopt, 500000, 1000}, CycleCase{1000, 500000, 1000},
                    CycleCase{1001, 500000, 1001},    // a sample late still counts
                    CycleCase{1002, 500000, 145000},  // two do not
                    CycleCase{1002, 288999, 145000},  // it ends at the last sample
                    CycleCase{1002, 288998, std::nullopt}));

TEST(FirstCycle, AClockNoEdgeHasSetPlacesNone) {
    const CycleClock clock(kRate, 3.0, 1000.0, 1.0);
    EXPECT_FALSE(FirstWholeCycle(clock, 3.0, 1000, 500000));
}

}  // namespace
}  // namespace barsandtone::lineup
