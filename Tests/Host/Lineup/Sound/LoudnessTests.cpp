// The loudness split over several meters: the meters together against one
// libebur128 meter of the whole input, across segment boundaries, and against
// the published cases of EBU Tech 3341.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "Lineup/Sound/Loudness.h"

namespace {

using namespace barsandtone;
using namespace barsandtone::lineup;

// A stretch of the input, the same on every channel: a sine of peak level
// `dbfs` (white noise of that RMS level when `hz` is 0) over a DC offset.
struct Piece {
    double seconds;
    double dbfs;
    double hz = 1000.0;
    double dc = 0.0;
};

std::vector<float> Signal(StreamFormat format, const std::vector<Piece>& pieces) {
    std::vector<float> interleaved;
    uint32_t noise = 12345;
    double phase = 0.0;
    for (const Piece& piece : pieces) {
        const double amplitude = std::pow(10.0, piece.dbfs / 20.0);
        const auto frames = static_cast<int64_t>(std::lround(piece.seconds * format.sampleRate));
        for (int64_t n = 0; n < frames; ++n) {
            double x = 0.0;
            if (piece.hz > 0.0) {
                x = amplitude * std::sin(phase);
                phase += 2.0 * std::numbers::pi * piece.hz / format.sampleRate;
            } else {
                noise = noise * 1664525u + 1013904223u;
                // Uniform on [-1, 1) has an RMS of 1/sqrt(3).
                x = amplitude * std::sqrt(3.0) * (noise / 2147483648.0 - 1.0);
            }
            for (int c = 0; c < format.channelCount; ++c)
                interleaved.push_back(static_cast<float>(x + piece.dc));
        }
    }
    return interleaved;
}

std::optional<double> OneMeter(StreamFormat format, const std::vector<std::string>& names,
                               const std::vector<float>& interleaved) {
    LoudnessMeter meter(format, names);
    meter.Add(interleaved);
    return meter.Loudness();
}

// Each part given the whole input in blocks of `blockFrames`, one part after
// the other.
std::optional<double> Split(StreamFormat format, const std::vector<std::string>& names,
                            const std::vector<float>& interleaved, int parts,
                            std::size_t segmentSteps, std::size_t blockFrames) {
    SplitLoudness split(format, names, parts, segmentSteps);
    const auto channels = static_cast<std::size_t>(format.channelCount);
    const std::span<const float> all(interleaved);
    for (int part = 0; part < parts; ++part) {
        for (std::size_t at = 0; at < all.size(); at += blockFrames * channels)
            split.Add(part, all.subspan(at, std::min(blockFrames * channels, all.size() - at)));
    }
    return split.Loudness();
}

// The meters measure the blocks one meter would, so only the order of the
// sums differs: far inside the 0.01 LU verify must keep to.
constexpr double kRoundingLu = 1e-6;

struct SplitCase {
    const char* name;
    StreamFormat format;
    std::vector<Piece> pieces;
    int parts;
    std::size_t segmentSteps;  // 100 ms steps
    std::size_t blockFrames;
};

const std::vector<std::string> kStereo = {"L", "R"};

// Segments of 10 steps are a second long at 48000 Hz: boundaries fall at
// whole seconds, and each part's run-up is the half second before.
const SplitCase kSplitCases[] = {
    {"SteadyToneAcrossBoundaries", {48000.0, 2}, {{7.3, -20.0}}, 2, 10, 4096},
    {"LoudThenQuietAtABoundary",
     {48000.0, 2},
     {{2.0, -10.0, 100.0}, {3.0, -40.0, 100.0}, {2.0, -10.0, 100.0}},
     2,
     10,
     777},
    {"QuietThenLoudInsideARunUp",
     {48000.0, 2},
     {{2.75, -45.0, 60.0}, {1.0, -6.0, 60.0}, {3.0, -30.0, 60.0}},
     3,
     10,
     16384},
    {"AChangeJustAfterABoundary",
     {48000.0, 2},
     {{3.05, -12.0, 500.0}, {4.0, -35.0, 500.0}},
     2,
     10,
     1000},
    // A fresh filter turns a DC offset into a burst far louder than the tone.
    {"DcOffsetUnderAQuietTone", {48000.0, 2}, {{6.0, -50.0, 1000.0, 0.5}}, 2, 10, 4096},
    {"NoiseOfChangingLevel",
     {48000.0, 2},
     {{0.7, -15.0, 0.0},
      {0.7, -30.0, 0.0},
      {0.7, -45.0, 0.0},
      {0.7, -75.0, 0.0},
      {0.9, -20.0, 0.0},
      {0.7, -33.0, 0.0},
      {1.3, -18.0, 0.0},
      {0.6, -60.0, 0.0},
      {2.0, -25.0, 0.0},
      {0.7, -40.0, 0.0},
      {1.1, -16.0, 0.0}},
     3,
     5,
     999},
    {"SilenceBetweenTones", {48000.0, 2}, {{1.5, -20.0}, {3.0, -200.0}, {1.2, -24.0}}, 2, 10, 4096},
    {"ShorterThanASegment", {48000.0, 2}, {{0.8, -20.0}}, 2, 30, 4096},
    {"At44100", {44100.0, 2}, {{2.3, -14.0, 0.0}, {2.9, -29.0, 0.0}}, 2, 10, 3000},
    // A gating step of 1103 frames, rounded as libebur128 rounds it.
    {"At11025", {11025.0, 2}, {{2.3, -14.0, 0.0}, {2.9, -29.0, 0.0}}, 3, 5, 500},
};

class SplitLoudnessTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitLoudnessTest, GivesWhatOneMeterOfTheWholeInputGives) {
    const SplitCase& k = GetParam();
    const std::vector<float> input = Signal(k.format, k.pieces);
    const std::optional<double> one = OneMeter(k.format, kStereo, input);
    const std::optional<double> split =
        Split(k.format, kStereo, input, k.parts, k.segmentSteps, k.blockFrames);
    ASSERT_TRUE(one);
    ASSERT_TRUE(split);
    EXPECT_NEAR(*split, *one, kRoundingLu);
}

INSTANTIATE_TEST_SUITE_P(Inputs, SplitLoudnessTest, testing::ValuesIn(kSplitCases),
                         [](const testing::TestParamInfo<SplitCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(SplitLoudness, NothingLoudEnoughToGateGivesNoLoudness) {
    const StreamFormat format{48000.0, 2};
    for (const std::vector<Piece>& pieces : {std::vector<Piece>{{5.0, -200.0}},  // silence
                                             std::vector<Piece>{{0.3, -20.0}},   // under a block
                                             std::vector<Piece>{}}) {
        const std::vector<float> input = Signal(format, pieces);
        EXPECT_FALSE(OneMeter(format, kStereo, input));
        EXPECT_FALSE(Split(format, kStereo, input, 2, 10, 4096));
    }
}

TEST(SplitLoudness, ARateLibebur128RefusesGivesNoLoudness) {
    const std::vector<float> frames(2 * 48000, 0.5f);
    for (const double rate : {0.0, 5.0, -48000.0}) {
        SplitLoudness split({rate, 2}, kStereo, 2);
        for (int part = 0; part < 2; ++part) split.Add(part, frames);
        EXPECT_FALSE(split.Loudness()) << rate;
    }
}

TEST(SplitLoudness, LeavesTheLfeOutAsOneMeterDoes) {
    const StreamFormat format{48000.0, 6};
    const std::vector<std::string> names = {"L", "R", "C", "LFE", "Ls", "Rs"};
    std::vector<float> input = Signal(format, {{3.2, -20.0, 0.0}, {2.1, -37.0, 0.0}});
    // A loud LFE alone on the second half.
    for (std::size_t i = input.size() / 2 + 3; i < input.size(); i += 6) input[i] = 0.9f;
    const std::optional<double> one = OneMeter(format, names, input);
    ASSERT_TRUE(one);
    const std::optional<double> split = Split(format, names, input, 2, 10, 4096);
    ASSERT_TRUE(split);
    EXPECT_NEAR(*split, *one, kRoundingLu);
}

// EBU Tech 3341's minimum requirements, cases 1 to 5: stereo 1 kHz sines at
// 48000 Hz, whose integrated loudness must read as published within 0.1 LU.
struct PublishedCase {
    const char* name;
    std::vector<Piece> pieces;
    double lufs;
};

const PublishedCase kPublished[] = {
    {"Case1", {{20.0, -23.0}}, -23.0},
    {"Case2", {{20.0, -33.0}}, -33.0},
    {"Case3", {{10.0, -36.0}, {60.0, -23.0}, {10.0, -36.0}}, -23.0},
    {"Case4", {{10.0, -72.0}, {10.0, -36.0}, {60.0, -23.0}, {10.0, -36.0}, {10.0, -72.0}}, -23.0},
    {"Case5", {{20.0, -26.0}, {20.1, -20.0}, {20.0, -26.0}}, -23.0},
};

class Tech3341 : public testing::TestWithParam<PublishedCase> {};

TEST_P(Tech3341, SplitOverMetersReadsThePublishedLoudness) {
    const StreamFormat format{48000.0, 2};
    const std::vector<float> input = Signal(format, GetParam().pieces);
    for (const int parts : {1, 2, 3}) {
        const std::optional<double> split =
            Split(format, kStereo, input, parts, SplitLoudness::kSegmentSteps, 16384);
        ASSERT_TRUE(split) << parts;
        EXPECT_NEAR(*split, GetParam().lufs, 0.1) << parts;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Tech3341, testing::ValuesIn(kPublished),
                         [](const testing::TestParamInfo<PublishedCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
