// Samples as PCM codes: rounded to nearest, ties to even, and saturated.

#include <gtest/gtest.h>

#include <cstdint>

#include "Media/PcmSamples.h"

namespace {

struct PcmCase {
    float sample;
    int bits;
    int32_t code;
};

constexpr PcmCase kPcmCases[] = {
    {0.0f, 24, 0},
    {0.5f, 24, 4194304},
    {-1.0f, 24, -8388608},
    {1.0f, 24, 8388607},  // saturates: +full scale has no code
    {2.0f, 24, 8388607},
    {-2.0f, 24, -8388608},
    {0.5f / 8388608.0f, 24, 0},  // half a code: ties to even
    {1.5f / 8388608.0f, 24, 2},
    {-1.5f / 8388608.0f, 24, -2},
    {0.6f / 8388608.0f, 24, 1},
    {0.125f, 16, 4096},
    {1.0f, 16, 32767},
    {-1.0f, 16, -32768},
    {0.25f / 32768.0f * 3.0f, 16, 1},  // 0.75 of a code rounds up
};

TEST(PcmSamples, RoundsToNearestAndSaturates) {
    for (const PcmCase& c : kPcmCases) {
        EXPECT_EQ(barsandtone::media::ToPcmCode(c.sample, c.bits), c.code)
            << c.sample << " at " << c.bits << " bits";
    }
}

}  // namespace
