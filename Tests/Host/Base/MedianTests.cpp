// The two medians: the mean of the middle pair, and the upper of the pair.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Base/Median.h"

namespace {

using barsandtone::Median;
using barsandtone::UpperMedian;

// Both functions take each unsorted set, so one table shows where they agree and where they part.
TEST(Median, IsTheMiddleOrTheMeanOfTheMiddlePair) {
    struct Case {
        std::vector<double> values;
        double median, upper;
    };
    // Sorted, {4, 1, 3, 2} has the middle pair 2 and 3: mean 2.5, upper 3. With an odd count both
    // give the one middle value.
    const Case kCases[] = {
        {{7.0}, 7.0, 7.0},
        {{3.0, 1.0}, 2.0, 3.0},
        {{5.0, 1.0, 3.0}, 3.0, 3.0},
        {{4.0, 1.0, 3.0, 2.0}, 2.5, 3.0},
        {{1000.5, 999.5, 1000.0, 1000.0}, 1000.0, 1000.0},
        {{-2.0, 10.0, -4.0, 6.0, 0.0, 8.0}, 3.0, 6.0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::PrintToString(c.values));
        EXPECT_EQ(Median(c.values), c.median);
        EXPECT_EQ(UpperMedian(c.values), c.upper);
    }
}

TEST(Median, OfNothingIsNotANumber) {
    // NaN is unequal even to itself, so an equality check could not pass here.
    EXPECT_TRUE(std::isnan(Median({})));
    EXPECT_TRUE(std::isnan(UpperMedian({})));
}

}  // namespace
