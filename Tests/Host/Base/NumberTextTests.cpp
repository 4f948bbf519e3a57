// Numbers as the reports write them: fixed decimals, rounded as printf rounds
// the value's exact binary expansion, and never a sign on a zero.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "Base/NumberText.h"

namespace {

using barsandtone::FixedText;
using barsandtone::SignedFixedText;

TEST(FixedText, RoundsAsPrintfAndWritesNoSignOnAZero) {
    struct Case {
        double value;
        int decimals;
        const char* fixed;
        const char* signedText;
    };
    // Each double's exact expansion decides: -0.005 is -0.00500000000000000010...,
    // past the half; -5e-07 is -4.99999999999999977...e-07, short of it, and
    // the next double out, -5.00000000000000083...e-07, past it. Exact halves
    // (0.125, -0.5, 2.5) go to the even digit.
    const Case kCases[] = {
        {1.5, 2, "1.50", "+1.50"},
        {-0.25, 2, "-0.25", "-0.25"},
        {0.0, 2, "0.00", "+0.00"},
        {-0.0, 2, "0.00", "+0.00"},
        {-0.004, 2, "0.00", "+0.00"},
        {-0.005, 2, "-0.01", "-0.01"},
        {0.005, 2, "0.01", "+0.01"},
        {0.125, 2, "0.12", "+0.12"},
        {0.375, 2, "0.38", "+0.38"},
        {-0.5, 0, "0", "+0"},
        {-1.5, 0, "-2", "-2"},
        {2.5, 0, "2", "+2"},
        {-5e-07, 6, "0.000000", "+0.000000"},
        {-5.000000000000001e-07, 6, "-0.000001", "-0.000001"},
        {-18.0625, 1, "-18.1", "-18.1"},
        {48000.0, 0, "48000", "+48000"},
        {std::numeric_limits<double>::quiet_NaN(), 2, "nan", "+nan"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.value << " to " << c.decimals << " decimals");
        EXPECT_EQ(FixedText(c.value, c.decimals), c.fixed);
        EXPECT_EQ(SignedFixedText(c.value, c.decimals), c.signedText);
    }
}

TEST(FixedText, WritesEveryDigitOfAHugeValue) {
    // 1e300 has 301 digits before the point.
    EXPECT_EQ(FixedText(-1e300, 0).size(), 302u);
    EXPECT_EQ(FixedText(1e300, 2).substr(0, 17), "10000000000000000");
    EXPECT_EQ(FixedText(1e300, 2).substr(301), ".00");
}

}  // namespace
