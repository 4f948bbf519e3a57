// The cycle clock: a line fitted to the edges of the line-up, its rate kept
// from the plan until the edges span enough time to tell it.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Lineup/Sound/CycleClock.h"

namespace barsandtone::lineup {
namespace {

constexpr double kRate = 48000.0;
constexpr double kCycle = 3.0;

// A recording 0.2 % slow whose sequence began at sample 500.
constexpr double kTrueRate = 1.002;
constexpr double kTrueOffset = 500.0;

double TruePosition(double sequenceSeconds) {
    return kTrueOffset + kTrueRate * sequenceSeconds * kRate;
}

TEST(CycleClock, EdgesSpreadOverSecondsGiveItsRateAndOffset) {
    CycleClock clock(kRate, kCycle, 0.0, 1.0);
    for (const double t : {0.0, 2.75, 3.0, 5.75, 6.0}) clock.AddEdge(t, TruePosition(t));
    ASSERT_TRUE(clock.RateMeasured());
    EXPECT_NEAR(clock.Rate(), kTrueRate, 1e-12);
    EXPECT_NEAR(clock.At(100.0), TruePosition(100.0), 1e-6);
    EXPECT_NEAR(clock.CycleSamples(), kTrueRate * kCycle * kRate, 1e-6);
    EXPECT_NEAR(clock.SequenceSecondsAt(TruePosition(42.5)), 42.5, 1e-9);
    EXPECT_EQ(clock.CycleAt(TruePosition(3 * kCycle + 0.1)), 3);
    EXPECT_EQ(clock.CycleAt(TruePosition(3 * kCycle - 0.1)), 2);
    EXPECT_EQ(clock.Edges(), 5);
}

TEST(CycleClock, OneEdgeMovesItsOffsetAndKeepsThePlansRate) {
    CycleClock clock(kRate, kCycle, 0.0, 1.0);
    clock.AddEdge(2.75, TruePosition(2.75));
    EXPECT_FALSE(clock.RateMeasured());
    EXPECT_EQ(clock.Rate(), 1.0);
    EXPECT_NEAR(clock.At(2.75), TruePosition(2.75), 1e-9);
    EXPECT_NEAR(clock.At(3.75), TruePosition(2.75) + kRate, 1e-9);
}

// Three edges 0, a and 2a seconds in spread by a·√(2/3) RMS: the rate is
// measured once that passes half a second, at a = 0.612 s.
struct SpreadCase {
    double a;
    bool measured;
};

class CycleClockSpread : public testing::TestWithParam<SpreadCase> {};

TEST_P(CycleClockSpread, TheRateIsMeasuredOnlyPastHalfASecondRms) {
    CycleClock clock(kRate, kCycle, 0.0, 1.0);
    for (const double t : {0.0, GetParam().a, 2.0 * GetParam().a})
        clock.AddEdge(t, TruePosition(t));
    EXPECT_EQ(clock.RateMeasured(), GetParam().measured);
    EXPECT_NEAR(clock.Rate(), GetParam().measured ? kTrueRate : 1.0, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(JustInsideAndOutside, CycleClockSpread,
                         testing::Values(SpreadCase{0.62, true}, SpreadCase{0.60, false}));

}  // namespace
}  // namespace barsandtone::lineup
