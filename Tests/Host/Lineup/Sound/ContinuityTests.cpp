// Continuity on its own: tones cut into 2 ms frames and judged against what
// a steady line-up has each channel do, and runs held against their first.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <optional>
#include <vector>

#include "ChannelSignals.h"
#include "Lineup/Sound/Continuity.h"
#include "Lineup/Sound/SoundFrames.h"

namespace barsandtone::lineup {
namespace {

using lineuptests::AddTone;
using lineuptests::ChannelSignals;

constexpr double kRate = 48000.0;
constexpr int64_t kFrame = 96;  // 2 ms
constexpr double kAmplitude = 0.25;

// Channel 0 sounds a tone throughout; channel 1 is silent throughout.
class SteadyExpectation : public IChannelExpectation {
  public:
    Expect Expected(int channel, double, double& amplitude) const override {
        amplitude = kAmplitude;
        return channel == 0 ? Expect::kSound : Expect::kSilence;
    }
};

std::vector<Finding> FindingsOf(const ChannelSignals& signals) {
    const StreamFormat format{kRate, static_cast<int>(signals.size())};
    SoundFrames frames(format.channelCount, kRate);
    Continuity continuity(format, MeasurementPlan{}, frames.Length());
    const SteadyExpectation expectation;
    const std::vector<double> offsets(signals.size(), 0.0);
    lineuptests::InBlocks(signals, 1000, [&](auto block, int64_t from, int64_t to) {
        frames.Add(block, from, to, offsets,
                   [&](const SoundFrame& frame) { continuity.Frame(frame, expectation); });
    });
    continuity.Finish();
    return continuity.Findings();
}

// One second of 1 kHz on channel 0, zeroed over [from, from + length).
ChannelSignals ToneWithGap(int64_t from, int64_t length) {
    ChannelSignals signals(2, std::vector<float>(48000));
    AddTone(signals[0], kRate, 1000.0, kAmplitude, 0, 48000);
    for (int64_t n = from; n < from + length; ++n) signals[0][static_cast<std::size_t>(n)] = 0.0f;
    return signals;
}

struct GapCase {
    int64_t from, length;  // samples
    bool found;
};

class ContinuityGap : public testing::TestWithParam<GapCase> {};

// A gap of 10 ms or more is a silent finding over the gap, to a frame either
// way; one of 6 ms (more than a frame short of 10 ms) is none.
TEST_P(ContinuityGap, AGapInTheToneIsFoundWhereItLies) {
    const GapCase& k = GetParam();
    const std::vector<Finding> findings = FindingsOf(ToneWithGap(k.from, k.length));
    if (!k.found) {
        EXPECT_TRUE(findings.empty());
        return;
    }
    ASSERT_EQ(findings.size(), 1u);
    const Finding& f = findings.front();
    EXPECT_EQ(f.what, Finding::What::kSilent);
    EXPECT_EQ(f.channel, 0);
    EXPECT_NEAR(static_cast<double>(f.from), static_cast<double>(k.from), kFrame);
    EXPECT_NEAR(static_cast<double>(f.to), static_cast<double>(k.from + k.length), kFrame);
    EXPECT_GE(f.from, k.from);
    EXPECT_LE(f.to, k.from + k.length);
}

INSTANTIATE_TEST_SUITE_P(Gaps, ContinuityGap,
                         testing::Values(GapCase{19200, 2400, true},  // 50 ms on the frame grid
                                         GapCase{19262, 2400, true},  // 50 ms off it
                                         GapCase{19262, 480, true},   // 10 ms
                                         GapCase{19200, 480, true},   // 10 ms on the grid
                                         GapCase{19262, 288, false},  // 6 ms
                                         GapCase{19200, 288, false}));

TEST(Continuity, SoundWhereTheLineUpIsSilentIsFoundFromItsFirstSample) {
    ChannelSignals signals = ToneWithGap(0, 0);
    AddTone(signals[1], kRate, 1000.0, kAmplitude, 30000, 31000);
    const std::vector<Finding> findings = FindingsOf(signals);
    ASSERT_EQ(findings.size(), 1u);
    const Finding& f = findings.front();
    EXPECT_EQ(f.what, Finding::What::kSounds);
    EXPECT_EQ(f.channel, 1);
    // A sine from its zero: its first sample is 0, the next already loud.
    EXPECT_NEAR(static_cast<double>(f.from), 30000.0, 1.0);
    EXPECT_GE(f.to, 31000);
    EXPECT_LE(f.to, 31000 + kFrame);
}

TEST(Continuity, TwoGapsWithinACycleAreOneFinding) {
    ChannelSignals signals = ToneWithGap(9600, 2400);
    for (int64_t n = 38400; n < 40800; ++n) signals[0][static_cast<std::size_t>(n)] = 0.0f;
    const std::vector<Finding> findings = FindingsOf(signals);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_NEAR(static_cast<double>(findings[0].from), 9600.0, kFrame);
    EXPECT_NEAR(static_cast<double>(findings[0].to), 40800.0, kFrame);
}

// Runs of one channel held against the same run's first: a run whose first
// measure was 0.125 at 1 kHz, in phase 0.1 rad against the reference, and a
// later one as given.
struct JudgeCase {
    const char* what;
    double amplitude, hz, distortion;
    bool clean;
    double phase;
    std::optional<Finding::What> finding;
    double seen, before;
};

class ContinuityJudge : public testing::TestWithParam<JudgeCase> {};

TEST_P(ContinuityJudge, ARunThatMovedFromItsFirstIsAFinding) {
    const JudgeCase& k = GetParam();
    Continuity continuity({kRate, 1}, MeasurementPlan{}, kFrame);
    continuity.Judge({0, 3, 1000, 20000, 0.125, 1000.0, 0.001, true, std::polar(2.0, 0.1)});
    continuity.Judge(
        {0, 3, 50000, 70000, k.amplitude, k.hz, k.distortion, k.clean, std::polar(2.0, k.phase)});
    const std::vector<Finding>& findings = continuity.Findings();
    if (!k.finding) {
        EXPECT_TRUE(findings.empty()) << k.what;
        return;
    }
    ASSERT_EQ(findings.size(), 1u) << k.what;
    EXPECT_EQ(findings[0].what, *k.finding) << k.what;
    EXPECT_EQ(findings[0].from, 50000) << k.what;
    EXPECT_EQ(findings[0].to, 70000) << k.what;
    EXPECT_NEAR(findings[0].seen, k.seen, 0.01) << k.what;
    EXPECT_NEAR(findings[0].before, k.before, 0.01) << k.what;
}

const double kFirstDb = 20.0 * std::log10(0.125);

// Limits: 0.5 dB of level (the plan's tolerance), 0.1 % of frequency, -40 dB
// of distortion in a clean run, a quarter turn against the reference.
INSTANTIATE_TEST_SUITE_P(
    Limits, ContinuityJudge,
    testing::Values(
        JudgeCase{"level +0.6 dB", 0.125 * 1.0715193, 1000.0, 0.001, true, 0.1,
                  Finding::What::kLevel, kFirstDb + 0.6, kFirstDb},
        JudgeCase{"level -0.6 dB", 0.125 / 1.0715193, 1000.0, 0.001, true, 0.1,
                  Finding::What::kLevel, kFirstDb - 0.6, kFirstDb},
        JudgeCase{"level +0.4 dB", 0.125 * 1.0471285, 1000.0, 0.001, true, 0.1, std::nullopt, 0, 0},
        JudgeCase{"frequency +0.12 %", 0.125, 1001.2, 0.001, true, 0.1, Finding::What::kFrequency,
                  1001.2, 1000.0},
        JudgeCase{"frequency +0.08 %", 0.125, 1000.8, 0.001, true, 0.1, std::nullopt, 0, 0},
        JudgeCase{"distortion -39.6 dB", 0.125, 1000.0, 0.0105, true, 0.1,
                  Finding::What::kDistorted, -39.576, 0.0},
        JudgeCase{"distortion -40.4 dB", 0.125, 1000.0, 0.0095, true, 0.1, std::nullopt, 0, 0},
        JudgeCase{"distortion of a run off its basis", 0.125, 1000.0, 0.05, false, 0.1,
                  std::nullopt, 0, 0},
        JudgeCase{"turned 97 degrees", 0.125, 1000.0, 0.001, true, 0.1 + 1.7,
                  Finding::What::kPolarity, 97.40, 0.0},
        JudgeCase{"turned 80 degrees", 0.125, 1000.0, 0.001, true, 0.1 + 1.4, std::nullopt, 0, 0}));

}  // namespace
}  // namespace barsandtone::lineup
