// Finding a sync frame's flash in the pictures.

#include <gtest/gtest.h>

#include <vector>

#include "Lineup/Picture/Flash.h"

namespace {

using barsandtone::lineup::FindFlash;

// The answer is the flash's index in the series, so 940 in fourth place gives 3, and nullopt when
// no single frame qualifies.
TEST(FindFlash, IsOneBrightFrameAmongDarkOnes) {
    const std::vector<double> one = {64, 64, 64, 940, 64, 64, 64};
    EXPECT_EQ(FindFlash(one, 10), std::optional<std::size_t>(3));
    // The flash may be the very first frame, with no darker frame before it.
    const std::vector<double> first = {940, 64, 64, 64, 64};
    EXPECT_EQ(FindFlash(first, 10), std::optional<std::size_t>(0));
    const std::vector<double> two = {64, 64, 940, 940, 64, 64};
    EXPECT_EQ(FindFlash(two, 10), std::nullopt);
    const std::vector<double> apart = {64, 940, 64, 64, 940, 64};
    EXPECT_EQ(FindFlash(apart, 10), std::nullopt);
    const std::vector<double> dim = {64, 64, 200, 64, 64};
    EXPECT_EQ(FindFlash(dim, 10), std::nullopt);
    const std::vector<double> bright = {700, 720, 700, 710, 705};
    EXPECT_EQ(FindFlash(bright, 10), std::nullopt);
    // Our countdown's last frames, the flash, then more frames of black.
    const std::vector<double> countdown = {288, 295, 301, 309, 940, 64, 64, 64, 64, 64, 64};
    // The frames on either side need not match: 309 before and 64 after still leave 940 standing
    // alone.
    EXPECT_EQ(FindFlash(countdown, 10), std::optional<std::size_t>(4));
    // A neighbour at 700 is too bright for 940 to count as a lone flash.
    const std::vector<double> lit = {64, 64, 700, 940, 64, 64};
    EXPECT_EQ(FindFlash(lit, 10), std::nullopt);
}

}  // namespace
