// 10-bit codes rounded to 8 bits: for frameworks' frames, and for SDI-bound files.

#include <gtest/gtest.h>

#include "Media/EightBitCodes.h"

namespace {

using barsandtone::media::Code8;
using barsandtone::media::SdiCode8;

TEST(EightBitCodes, RoundedToNearestAndHeldAtEachVariantsEnds) {
    struct Case {
        uint16_t code10;
        int code8;     // code10 / 4 rounded half up, at most 255
        int sdiCode8;  // the same within 1..254
    };
    // Video range: black 64 -> 16, white 940 -> 235, chroma zero 512 -> 128.
    constexpr Case kCases[] = {
        {0, 0, 1},        {1, 0, 1},        {2, 1, 1},        {3, 1, 1},        {5, 1, 1},
        {6, 2, 2},        {64, 16, 16},     {512, 128, 128},  {940, 235, 235},  {1013, 253, 253},
        {1014, 254, 254}, {1017, 254, 254}, {1018, 255, 254}, {1019, 255, 254}, {1020, 255, 254},
        {1021, 255, 254}, {1022, 255, 254}, {1023, 255, 254},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Code8(c.code10), c.code8) << c.code10;
        EXPECT_EQ(SdiCode8(c.code10), c.sdiCode8) << c.code10;
    }
}

}  // namespace
