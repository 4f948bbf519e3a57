// The tone fits on their own: a steady tone's level, frequency and offset,
// and a cyclic line-up whose edges teach the clock a speed the plan did not
// know.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ChannelSignals.h"
#include "Lineup/Sound/LineupSequences.h"
#include "Lineup/Sound/RunFits.h"
#include "SyntheticRecording.h"

namespace barsandtone::lineup {
namespace {

using lineuptests::AddTone;
using lineuptests::ChannelSignals;

constexpr double kRate = 48000.0;

ChannelSignals Deinterleaved(const std::vector<float>& interleaved, int channels) {
    ChannelSignals signals(static_cast<std::size_t>(channels),
                           std::vector<float>(interleaved.size() / channels));
    for (std::size_t i = 0; i < interleaved.size(); ++i)
        signals[i % channels][i / channels] = interleaved[i];
    return signals;
}

std::vector<FittedRun> Fit(RunFits& fits, const ChannelSignals& signals) {
    std::vector<FittedRun> runs;
    lineuptests::InBlocks(signals, 4096, [&](auto block, int64_t from, int64_t to) {
        for (const FittedRun& run : fits.Add(block, from, to)) runs.push_back(run);
    });
    for (const FittedRun& run : fits.Finish()) runs.push_back(run);
    return runs;
}

// 1000.5 Hz at 0.25 over a DC offset of 0.01 on both channels, for three
// seconds; the plan knows the frequency only to a few tenths of a per cent.
TEST(RunFits, ASteadyToneIsMeasuredSecondBySecond) {
    ChannelSignals signals(2, std::vector<float>(3 * 48000));
    for (std::vector<float>& channel : signals) {
        AddTone(channel, kRate, 1000.5, 0.25, 0, 3 * 48000);
        for (float& x : channel) x += 0.01f;
    }
    MeasurementPlan plan;
    plan.carries.resize(2);
    plan.steadyHz = 1002.0;
    plan.steadyChannels = {0, 1};
    RunFits fits({kRate, 2}, plan);
    const std::vector<FittedRun> runs = Fit(fits, signals);
    EXPECT_EQ(runs.size(), 6u);  // a second of each channel
    std::vector<ChannelMeasure> channels(2);
    fits.SolveTones(channels);
    for (const ChannelMeasure& channel : channels) {
        ASSERT_TRUE(channel.tone);
        EXPECT_NEAR(channel.tone->hz, 1000.5, 0.01);
        // To the hundredth of a dB a report shows.
        EXPECT_NEAR(20.0 * std::log10(channel.tone->amplitude / 0.25), 0.0, 0.01);
        ASSERT_TRUE(channel.offset);
        EXPECT_NEAR(*channel.offset, 0.01, 1e-5);
    }
    double amplitude = 1.0;
    EXPECT_EQ(fits.Expected(1, 1000.0, amplitude), IChannelExpectation::Expect::kSound);
    EXPECT_EQ(amplitude, 0.0);  // a steady tone has no nominal level here
}

// EBU stereo played 0.1 % slow: made at 48048 Hz and read as 48000 Hz, its
// cycle is 144144 samples and its tone 999.0 Hz.
TEST(RunFits, EdgesTeachTheClockTheRecordingsSpeed) {
    lineuptests::Synthetic s = lineuptests::EbuStereo(1000.0, 20.0);
    s.sampleRate = 48048.0;
    const ChannelSignals signals = Deinterleaved(lineuptests::Render(s), 2);
    MeasurementPlan plan;
    plan.model = &SequenceOf(SequenceId::kEbuStereo1000);
    plan.carries = {0, 1};
    RunFits fits({kRate, 2}, plan);
    Fit(fits, signals);
    ASSERT_TRUE(fits.Clock().RateMeasured());
    EXPECT_NEAR(fits.Clock().CycleSamples(), 144144.0, 1.0);
    std::vector<ChannelMeasure> channels(2);
    fits.SolveTones(channels);
    for (const ChannelMeasure& channel : channels) {
        ASSERT_TRUE(channel.tone);
        EXPECT_NEAR(channel.tone->hz, 1000.0 * 48000.0 / 48048.0, 0.01);
        EXPECT_NEAR(channel.tone->amplitude, 0.125, 1e-4);
    }
    // What the clock, taught by the edges, has L do in the fourth cycle: sound, fall silent at
    // 2.75 s, and no judgement right at that edge.
    const double cycle = 3 * 144144.0;
    double amplitude = 0.0;
    EXPECT_EQ(fits.Expected(0, cycle + 1.0 * 48048.0, amplitude),
              IChannelExpectation::Expect::kSound);
    EXPECT_EQ(amplitude, 0.125);
    EXPECT_EQ(fits.Expected(0, cycle + 2.9 * 48048.0, amplitude),
              IChannelExpectation::Expect::kSilence);
    EXPECT_EQ(fits.Expected(0, cycle + 2.75 * 48048.0, amplitude),
              IChannelExpectation::Expect::kNothing);
    EXPECT_EQ(fits.Expected(1, cycle + 2.9 * 48048.0, amplitude),
              IChannelExpectation::Expect::kSound);
}

}  // namespace
}  // namespace barsandtone::lineup
