// Media time: wrapping arithmetic and flooring frame counts.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "kelmediatypes/TickTime.h"

namespace {

using kelmediatypes::FrameRate;
using kelmediatypes::TickTime;

// Checks TickTime and FrameRate at the edges of the 64-bit range. Frame counts round towards minus
// infinity, and sums, differences and products wrap modulo 2^64. The cycle test relies on both: it
// subtracts whole cycles from a time and expects the rest to be within one cycle.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

struct FrameCase {
    int64_t ticks;
    int64_t ticksPerFrame;
    int64_t frames;
};

TEST(TickTime, ToFrame64FloorsForEverySign) {
    // 7 / -2 is -3.5 and floors to -4, where plain integer division would give -3. kMin / kMax
    // lies just below -1, hence -2.
    const FrameCase cases[] = {
        {0, 5292000, 0},
        {5292000, 5292000, 1},
        {5291999, 5292000, 0},
        {762048000000 * 7, 762048000000, 7},
        {-1, 5292000, -1},
        {-5292000, 5292000, -1},
        {-5292001, 5292000, -2},
        {7, -2, -4},
        {-7, -2, 3},
        {-8, -2, 4},
        {kMax, kMax, 1},
        {kMin, kMax, -2},
        {kMin, 1, kMin},
        {kMax, 0, 0},      // no frames in a rate of 0 ticks
        {kMin, -1, kMin},  // the one quotient that wraps
    };
    for (const FrameCase& c : cases) {
        EXPECT_EQ(TickTime(c.ticks).ToFrame64(FrameRate(c.ticksPerFrame)), c.frames)
            << c.ticks << " / " << c.ticksPerFrame;
    }
}

TEST(TickTime, TimeMinusItsWholeCyclesLiesInOneCycle) {
    // For -1 tick the frame is -1, so the rest is -1 + 3403814400000 = 3403814399999. For kMin the
    // floored product falls below the range and wraps; the subtraction wraps back.
    const FrameRate cycle(3403814400000);
    for (int64_t ticks : {kMin, kMin + 1, int64_t{-3403814400001}, int64_t{-3403814400000},
                          int64_t{-1}, int64_t{0}, int64_t{1}, int64_t{3403814399999}, kMax}) {
        const TickTime t(ticks);
        const TickTime into = t - t.ToFrame64(cycle) * cycle;
        EXPECT_GE(into.Ticks(), 0) << ticks;
        EXPECT_LT(into.Ticks(), cycle.TicksPerFrame()) << ticks;
    }
}

TEST(TickTime, ArithmeticWrapsInsteadOfOverflowing) {
    EXPECT_EQ((TickTime(kMax) + TickTime(1)).Ticks(), kMin);
    EXPECT_EQ((TickTime(kMin) - TickTime(1)).Ticks(), kMax);
    // 2 * (2^63 - 1) is 2^64 - 2, which wraps to -2.
    EXPECT_EQ((int64_t{2} * FrameRate(kMax)).Ticks(), -2);
    EXPECT_EQ((kMin * FrameRate(-1)).Ticks(), kMin);
    EXPECT_EQ((int64_t{48000} * FrameRate(5292000)).Ticks(), 254016000000);
    EXPECT_EQ((TickTime(10) - TickTime(25)).Ticks(), -15);
}

TEST(TickTime, ComparesByTickCount) {
    EXPECT_LT(TickTime(-1), kelmediatypes::kTime_Zero);
    EXPECT_EQ(TickTime(0), kelmediatypes::kTime_Zero);
    EXPECT_GT(TickTime(kMax), TickTime(kMax - 1));
    EXPECT_EQ(kelmediatypes::kFrameRate_None.TicksPerFrame(), kMax);
}

}  // namespace
