// The delay solver on two channels whose evidence is built from tones with a
// known delay and polarity: the phase a fit sees of x(n) = ±A cos(ω(n - d))
// against the reference's A cos(ωn) is -ωd (+π when inverted).

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "Lineup/Sound/DelaySolver.h"

namespace barsandtone::lineup {
namespace {

constexpr double kRate = 48000.0;
constexpr double kHz = 1000.0;  // a period of 48 samples
constexpr double kReferenceDrift = 0.3;

// The phase a channel late by `delay` samples shows against the reference.
double PhaseOf(double hz, double delay, bool inverted) {
    return -2.0 * std::numbers::pi * hz / kRate * delay + (inverted ? std::numbers::pi : 0.0);
}

struct Pair {
    std::vector<ChannelTiming> timing = std::vector<ChannelTiming>(2);
    std::vector<ChannelMeasure> measures = std::vector<ChannelMeasure>(2);
};

// Both channels break, sound 1 kHz at once, and show their edges; the
// channel's edges lie `edgeError` samples off its true delay.
Pair SharedTone(double delay, bool inverted, double edgeError) {
    Pair pair;
    for (ChannelTiming& t : pair.timing) {
        t.breaks = true;
        t.edgesSeen = true;
    }
    pair.timing[0].drift = kReferenceDrift;
    pair.timing[1].drift = kReferenceDrift + delay + edgeError;
    pair.timing[1].phases.againstReference[kHz] =
        0.02 * std::polar(1.0, PhaseOf(kHz, delay, inverted));
    for (ChannelMeasure& m : pair.measures) m.tone = ToneMeasure{0.125, kHz};
    return pair;
}

void Solve(Pair& pair) {
    DelaySolver(0, kRate).Solve(pair.timing, pair.measures);
}

struct DelayCase {
    double delay;
    bool inverted;
    double edgeError;
    double expectedDelay;
    Polarity expectedPolarity;
};

class SharedToneDelay : public testing::TestWithParam<DelayCase> {};

TEST_P(SharedToneDelay, ThePhaseGivesTheDelayTheEdgesChooseAmongPeriods) {
    const DelayCase& k = GetParam();
    Pair pair = SharedTone(k.delay, k.inverted, k.edgeError);
    Solve(pair);
    ASSERT_TRUE(pair.measures[1].delay);
    EXPECT_NEAR(*pair.measures[1].delay, k.expectedDelay, 1e-9);
    EXPECT_EQ(pair.measures[1].polarity, k.expectedPolarity);
    EXPECT_FALSE(pair.measures[1].delayFromEdgesOnly);
    EXPECT_FALSE(pair.measures[1].phaseDegrees);
    EXPECT_EQ(pair.measures[0].delay, 0.0);
    EXPECT_EQ(pair.measures[0].polarity, Polarity::kNormal);
}

// A phase repeats every period, and with the opposite polarity every half
// period: the delays 36 (upright), 60 (inverted) and 84 (upright) look alike,
// and edges within a quarter period (12 samples) tell them apart.
INSTANTIATE_TEST_SUITE_P(Cases, SharedToneDelay,
                         testing::Values(DelayCase{7.25, true, 1.5, 7.25, Polarity::kInverted},
                                         DelayCase{-3.5, false, -0.8, -3.5, Polarity::kNormal},
                                         DelayCase{60.0, true, 11.0, 60.0, Polarity::kInverted},
                                         DelayCase{60.0, true, 13.0, 84.0, Polarity::kNormal},
                                         DelayCase{60.0, true, -11.0, 60.0, Polarity::kInverted},
                                         DelayCase{60.0, true, -13.0, 36.0, Polarity::kNormal}));

TEST(DelaySolver, AChannelWithoutABreakGetsAPhaseNotADelay) {
    for (const bool inverted : {false, true}) {
        Pair pair = SharedTone(6.0, inverted, 0.0);  // an eighth of a period: 45 degrees
        pair.timing[1].breaks = false;
        Solve(pair);
        ASSERT_TRUE(pair.measures[1].phaseDegrees);
        EXPECT_NEAR(*pair.measures[1].phaseDegrees, inverted ? 135.0 : -45.0, 1e-9);
        EXPECT_FALSE(pair.measures[1].delay);
        EXPECT_FALSE(pair.measures[1].polarity);
    }
}

TEST(DelaySolver, EdgesAloneGiveACoarseDelay) {
    Pair pair = SharedTone(4.0, false, 0.5);
    pair.timing[1].phases.againstReference.clear();
    Solve(pair);
    ASSERT_TRUE(pair.measures[1].delay);
    EXPECT_NEAR(*pair.measures[1].delay, 4.5, 1e-12);
    EXPECT_TRUE(pair.measures[1].delayFromEdgesOnly);
    EXPECT_FALSE(pair.measures[1].polarity);
}

// Channels that share no tone: each one's phase at the cycle's start, with the
// reference's taken out. The reference sounds 880 Hz upside down (phase π at
// the start), the channel 660 Hz upright, 10 samples late; the channel's
// polarity is its own, not turned by the reference's.
TEST(DelaySolver, TonesInPhaseWithTheCycleGiveDelayAndPolarityOfEach) {
    Pair pair = SharedTone(10.0, false, 2.0);
    pair.timing[1].phases.againstReference.clear();
    pair.timing[0].phases.atCycleStart[880.0] = 3.0 * std::polar(1.0, std::numbers::pi);
    pair.timing[1].phases.atCycleStartAgainstReference[660.0] =
        3.0 * std::polar(1.0, PhaseOf(660.0, 10.0, false));
    pair.measures[1].tone = ToneMeasure{0.125, 660.0};
    Solve(pair);
    EXPECT_EQ(pair.measures[0].polarity, Polarity::kInverted);
    ASSERT_TRUE(pair.measures[1].delay);
    EXPECT_NEAR(*pair.measures[1].delay, 10.0, 1e-9);
    EXPECT_EQ(pair.measures[1].polarity, Polarity::kNormal);
}

TEST(DelaySolver, WithoutAReferenceNothingIsSolved) {
    Pair pair = SharedTone(7.0, true, 0.0);
    DelaySolver(-1, kRate).Solve(pair.timing, pair.measures);
    for (const ChannelMeasure& m : pair.measures) {
        EXPECT_FALSE(m.delay);
        EXPECT_FALSE(m.polarity);
        EXPECT_FALSE(m.phaseDegrees);
    }
}

}  // namespace
}  // namespace barsandtone::lineup
