// The vector sine paths against the scalar path: the same bits for every span,
// on drawn requests, on spans that sit on float rounding ties and on special
// values; and a doubt bound that is too small lets mismatches through, so the
// comparison can fail.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "SinePathCases.h"
#include "SineSamples.h"

namespace {

using audiotest::PathComparison;
using audiotest::SineCaseSource;
using audiotest::SinePathName;

// Unoptimised builds (debug, the sanitizers) run a quarter of the slice.
#ifdef __OPTIMIZE__
constexpr int64_t kSliceSamples = 20'000'000;
#else
constexpr int64_t kSliceSamples = 5'000'000;
#endif
constexpr uint64_t kSeed = 20261222;

PathComparison CompareSlice(SinePath path, double doubtBound, int64_t samples) {
    SineCaseSource source(kSeed);
    PathComparison comparison;
    while (comparison.samples < samples) comparison.Compare(source.Next(), path, doubtBound);
    return comparison;
}

class VectorSinePath : public ::testing::TestWithParam<SinePath> {
  protected:
    void SetUp() override {
        if (!HasSinePath(GetParam()))
            GTEST_SKIP() << "this processor has no " << SinePathName(GetParam());
    }
};

TEST_P(VectorSinePath, WritesTheScalarSamplesBitForBit) {
    const PathComparison comparison = CompareSlice(GetParam(), kRoundingDoubtBound, kSliceSamples);
    EXPECT_EQ(comparison.mismatches, 0) << comparison.firstMismatch;
    RecordProperty("cases", std::to_string(comparison.cases));
    RecordProperty("samples", std::to_string(comparison.samples));
    RecordProperty("rewritten", std::to_string(comparison.rewritten));
}

// The same comparison fails when the doubt test is off (a bound of 0) or its
// bound is far below the distance between the two sines.
TEST_P(VectorSinePath, AWrongDoubtBoundLetsMismatchesThrough) {
    for (double bound : {0.0, 0x1p-60}) {
        const PathComparison comparison = CompareSlice(GetParam(), bound, kSliceSamples / 10);
        EXPECT_GT(comparison.mismatches, 0) << "doubt bound " << bound;
    }
}

// Values where a vector sine is no guide: the doubted samples are rewritten by
// the scalar sine, bit for bit, signs of zero and NaNs included; and runs of
// every length end exactly at their last sample.
TEST_P(VectorSinePath, SpecialValuesAndShortRunsGiveTheScalarSamples) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        SineSpan span;
    };
    const Case cases[] = {
        {"zero frequency", {0.0, 0.0, 0.25}},
        {"negative zero angles", {-0.0, -0.0, 0.25}},
        {"tiny angles", {1e-300, 1e-300, 0.5}},
        {"negative angles", {-6.0, -0.013, 1.0}},
        {"huge angles", {1e300, 3.7e298, 0.125}},
        {"angles that grow to inf", {1.7e308, 1e308, 0.0625}},
        {"NaN angles", {kNaN, 0.1, 0.25}},
        {"zero gain", {0.3, 0.1, 0.0}},
        {"negative zero gain", {0.3, 0.1, -0.0}},
        {"negative gain", {0.3, 0.1, -0.75}},
        {"infinite gain", {0.3, 0.1, kInf}},
        {"NaN gain", {0.3, 0.1, kNaN}},
        {"gain beyond float range", {0.3, 0.1, 1e300}},
        {"gain below float range", {0.3, 0.1, 1e-300}},
    };
    constexpr float kGuard = -777.0f;
    for (const Case& c : cases) {
        for (int64_t count = 0; count <= 9; ++count) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << count << " samples");
            std::vector<float> scalar(static_cast<std::size_t>(count) + 1, kGuard);
            std::vector<float> vector(scalar);
            WriteSines(c.span, scalar.data(), count, SinePath::kScalar, kRoundingDoubtBound);
            WriteSines(c.span, vector.data(), count, GetParam(), kRoundingDoubtBound);
            for (std::size_t i = 0; i < scalar.size(); ++i)
                ASSERT_EQ(std::bit_cast<uint32_t>(vector[i]), std::bit_cast<uint32_t>(scalar[i]))
                    << "sample " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SinePaths, VectorSinePath,
                         ::testing::Values(SinePath::kSse2, SinePath::kAvx2),
                         [](const auto& info) { return std::string(SinePathName(info.param)); });

// The module's path is the fastest unless BARSANDTONE_SINE_PATH caps it; the
// suite runs this program with the variable unset, "sse2", "scalar" and a word
// it does not know.
TEST(SelectedSinePath, IsTheFastestUnlessTheEnvironmentCapsIt) {
    const SinePath fastest = HasSinePath(SinePath::kAvx2) ? SinePath::kAvx2 : SinePath::kSse2;
    const char* setting = std::getenv("BARSANDTONE_SINE_PATH");
    const std::string word = setting == nullptr ? "" : setting;
    const SinePath expected = word == "scalar" ? SinePath::kScalar
                              : word == "sse2" ? SinePath::kSse2
                                               : fastest;
    EXPECT_EQ(SelectedSinePath(), expected) << "BARSANDTONE_SINE_PATH=" << word;
}

}  // namespace
