// The fits the analysis measures with: a sine's amplitude and phase from one
// block, a phase at any sample of a long file, and where a tone begins or ends.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "Lineup/Sound/ToneFit.h"
#include "SyntheticRecording.h"

namespace {

using barsandtone::lineup::LocateEdge;
using barsandtone::lineup::PhaseAt;
using barsandtone::lineup::ToneBasis;
using barsandtone::lineup::WrapPhase;

constexpr double kPi = std::numbers::pi;

struct BlockCase {
    double hz;
    int64_t length;  // not a whole number of periods, so the fit must not leak
    double amplitude;
    double phase;
    double dc;
};

class BlockFit : public testing::TestWithParam<BlockCase> {};

TEST_P(BlockFit, GivesTheSinesAmplitudeAndPhaseAtTheBlocksStart) {
    const BlockCase& k = GetParam();
    const double cycles = k.hz / 48000.0;
    const ToneBasis basis(cycles, k.length);
    double sx = 0, sc = 0, ss = 0;
    for (int64_t j = 0; j < k.length; ++j) {
        const double x = k.dc + k.amplitude * std::cos(2.0 * kPi * cycles * j + k.phase);
        sx += x * basis.Weights()[j];
        sc += x * basis.Cosines()[j];
        ss += x * basis.Sines()[j];
    }
    const std::complex<double> z = basis.Solve(sx, sc, ss);
    EXPECT_NEAR(std::abs(z), k.amplitude, 1e-6 * k.amplitude);
    EXPECT_NEAR(WrapPhase(std::arg(z) - k.phase), 0.0, 1e-5);
}

// clang-format off
const BlockCase kBlockCases[] = {
    {1000.0,  960, 0.125,   0.0,    0.0},
    {  80.0, 1800, 0.125,   1.0,    0.0},  // three periods and a bit
    {  88.5, 1700, 0.5,    -2.5,   0.01},  // with an offset
    {2000.0,  999, 0.0625,  3.1,    0.0},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Tones, BlockFit, testing::ValuesIn(kBlockCases));

TEST(PhaseAt, KeepsTheFractionOfACycleFarIntoALongFile) {
    // Ten hours at 192 kHz: the product has 5e8 whole cycles.
    const double n = 10.0 * 3600 * 192000 + 0.25;
    const double cycles = 7.0 / 1000.0;
    const long double exact = std::fmod(static_cast<long double>(n) * cycles, 1.0L);
    EXPECT_NEAR(WrapPhase(PhaseAt(n, cycles) - 2.0 * kPi * static_cast<double>(exact)), 0.0, 1e-6);
}

struct EdgeCase {
    const char* name;
    bool onset;
    int64_t at;    // where in the 4800-sample window the tone starts or ends
    double phase;  // of the sine at the edge
    double noise;  // peak of white noise over the whole window
};

class EdgeLocation : public testing::TestWithParam<EdgeCase> {};

TEST_P(EdgeLocation, FindsTheFirstSampleOfTheToneOrOfTheSilence) {
    const EdgeCase& k = GetParam();
    const double cycles = 1000.0 / 48000.0;
    std::vector<float> window(4800);
    for (int64_t i = 0; i < 4800; ++i) {
        const bool sounding = k.onset ? i >= k.at : i < k.at;
        if (sounding)
            window[i] =
                static_cast<float>(0.125 * std::sin(2.0 * kPi * cycles * (i - k.at) + k.phase));
    }
    lineuptests::AddNoise(window, k.noise);
    const auto found = LocateEdge(window, cycles, k.onset);
    ASSERT_TRUE(found);
    EXPECT_NEAR(static_cast<double>(*found), static_cast<double>(k.at), k.noise > 0 ? 1.0 : 0.0);
}

// clang-format off
const EdgeCase kEdgeCases[] = {
    {"OnsetAtPhaseZero",          true, 2400, 0.0,   0.0},  // its first sample is exactly 0
    {"OnsetAtTheCrest",           true, 2417, kPi / 2, 0.0},
    {"OnsetEarly",                true, 1300, 1.0,   0.0},
    {"EndAfterAWholePeriod",     false, 2400, 0.0,   0.0},
    {"EndLate",                  false, 3500, 2.0,   0.0},
    {"OnsetUnderNoise",           true, 2400, 0.0,   0.001},
    {"EndUnderNoise",            false, 2403, 0.3,   0.001},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Edges, EdgeLocation, testing::ValuesIn(kEdgeCases),
                         [](const testing::TestParamInfo<EdgeCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(EdgeLocation, FindsNothingWhereNoToneIs) {
    std::vector<float> noise(4800);
    lineuptests::AddNoise(noise, 0.1);
    EXPECT_FALSE(LocateEdge(noise, 1000.0 / 48000.0, true));
    EXPECT_FALSE(LocateEdge(std::vector<float>(4800), 1000.0 / 48000.0, false));
}

}  // namespace
