// The identification sequences through the built module: which channels sound
// where in each cycle, at what frequency and level; exact silences; phase from
// the absolute sample index however the host splits its requests; the cycle
// repeated before and after media time 0; peaks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "AudioHost.h"
#include "ReferenceTone.h"

namespace {

using namespace audiotest;

// One channel's tone over samples [first, end) of a cycle at 48000 Hz.
struct ToneRun {
    int64_t first;
    int64_t end;
    float frequency;
    float amplitude;
};

// A channel's runs; everything else in the cycle is silence. A channel that
// carries one tone throughout is rendered as one span per request.
struct ChannelPlan {
    std::vector<ToneRun> runs;
    bool wholeRequest = false;
};

// A sequence as a listener hears it at 48000 Hz, written from the sample
// ranges of each channel. Tones restart their phase at every piece: at every
// `slice` samples of the cycle, or (slice 0) only where a run begins.
struct SequencePlan {
    std::string name;
    int32_t format;
    int64_t cycle;
    int64_t slice;
    std::vector<ChannelPlan> channels;
};

void PrintTo(const SequencePlan& plan, std::ostream* os) {
    *os << plan.name;
}

int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

ChannelPlan Throughout(float frequency) {
    return {{{0, 0, frequency, 0.125f}}, true};
}

std::vector<SequencePlan> Plans() {
    const auto stereo = [](int32_t format, float hz) {
        return SequencePlan{"EbuStereo" + std::to_string(static_cast<int>(hz)),
                            format,
                            144000,
                            0,
                            {{{{0, 132000, hz, 0.125f}}}, Throughout(hz)}};
    };
    const auto front = [](std::vector<ToneRun> alone) {
        std::vector<ToneRun> runs{{0, 144000, 1000.0f, 0.125f}};
        runs.insert(runs.end(), alone.begin(), alone.end());
        runs.push_back({432000, 576000, 1000.0f, 0.125f});
        return ChannelPlan{runs};
    };
    const ToneRun low{489600, 633600, 2000.0f, 0.0625f};
    // One channel a line; runs are [first, end) sample ranges of the cycle.
    // clang-format off
    return {
        stereo(kEbuStereo1000, 1000.0f),
        stereo(kEbuStereo400, 400.0f),
        {"EbuMultichannel", kEbuMultichannel, 576000, 24000, {
            front({{168000, 192000, 1000.0f, 0.125f}}),  // 0
            front({{264000, 288000, 1000.0f, 0.125f}}),  // 1
            front({{360000, 384000, 1000.0f, 0.125f}}),  // 2
            front({{312000, 336000, 1000.0f, 0.125f}}),  // 3
            front({{216000, 240000, 1000.0f, 0.125f}}),  // 4
            Throughout(80.0f),                           // 5
        }},
        {"Blits", kBlits, 643200, 4800, {
            {{{0, 28800, 880.0f, 0.125f},                // 0
              {230400, 278400, 1000.0f, 0.125f},
              {292800, 307200, 1000.0f, 0.125f},
              {321600, 336000, 1000.0f, 0.125f},
              {350400, 364800, 1000.0f, 0.125f},
              {379200, 475200, 1000.0f, 0.125f},
              low}},
            {{{38400, 67200, 880.0f, 0.125f}, {230400, 475200, 1000.0f, 0.125f}, low}},  // 1
            {{{153600, 182400, 660.0f, 0.125f}, low}},   // 2
            {{{192000, 220800, 660.0f, 0.125f}, low}},   // 3
            {{{76800, 105600, 1320.0f, 0.125f}, low}},   // 4
            {{{115200, 144000, 88.5f, 0.125f}, low}},    // 5
        }},
    };
    // clang-format on
}

// What a channel must hold after a request of `count` samples from `start`;
// `constant` for peak points, which hold the level of the tone.
std::vector<float> Expected(const SequencePlan& plan, int channel, int64_t start, int64_t count,
                            bool constant = false) {
    const ChannelPlan& channelPlan = plan.channels[static_cast<std::size_t>(channel)];
    std::vector<float> out;
    const int64_t end = start + count;
    for (int64_t k = start; k < end;) {
        const ToneRun* tone = nullptr;
        int64_t pieceEnd = end;
        if (channelPlan.wholeRequest) {
            tone = &channelPlan.runs.front();
        } else {
            const int64_t cycleStart = FloorDiv(k, plan.cycle) * plan.cycle;
            const int64_t into = k - cycleStart;
            int64_t segmentEnd = plan.cycle;
            for (const ToneRun& run : channelPlan.runs) {
                if (into >= run.first && into < run.end) {
                    tone = &run;
                    segmentEnd = run.end;
                    break;
                }
                if (run.first > into) segmentEnd = std::min(segmentEnd, run.first);
            }
            pieceEnd = std::min(end, cycleStart + segmentEnd);
            if (plan.slice != 0)
                pieceEnd = std::min(pieceEnd, (FloorDiv(k, plan.slice) + 1) * plan.slice);
        }
        const int64_t n = pieceEnd - k;
        if (tone == nullptr) {
            out.insert(out.end(), static_cast<std::size_t>(n), 0.0f);
        } else if (constant) {
            out.insert(out.end(), static_cast<std::size_t>(n), tone->amplitude);
        } else {
            const std::vector<float> piece =
                ReferenceTone(k, kClipRate, tone->frequency, tone->amplitude, n);
            out.insert(out.end(), piece.begin(), piece.end());
        }
        k = pieceEnd;
    }
    return out;
}

// Renders [start, start + count) in one request and checks every channel of
// the sequence against the plan, bit for bit.
void ExpectRequestMatchesPlan(const SequencePlan& plan, int64_t start, int64_t count) {
    const int channels = static_cast<int>(plan.channels.size());
    ChannelBuffers out(channels, count);
    ASSERT_EQ(RenderAudio(IdentifySettings(plan.format, channels), start, out), status::kDone);
    for (int c = 0; c < channels; ++c)
        ExpectChannelIs(out.Channel(c), Expected(plan, c, start, count), c);
    EXPECT_TRUE(out.GuardsIntact());
}

class IdentSequence : public testing::TestWithParam<SequencePlan> {};

TEST_P(IdentSequence, OneCycleFromZeroFollowsTheTimelineExactly) {
    ExpectRequestMatchesPlan(GetParam(), 0, GetParam().cycle);
}

// The plan itself, checked at the sample ranges that define each sequence.
TEST_P(IdentSequence, SilencesAreExactlyZeroAndTonesSound) {
    const SequencePlan& plan = GetParam();
    const int channels = static_cast<int>(plan.channels.size());
    ChannelBuffers out(channels, plan.cycle);
    ASSERT_EQ(RenderAudio(IdentifySettings(plan.format, channels), 0, out), status::kDone);
    for (int c = 0; c < channels; ++c) {
        const std::vector<float> expected = Expected(plan, c, 0, plan.cycle);
        // Every 10 ms window is either all exactly 0.0 or holds a tone.
        for (int64_t window = 0; window < plan.cycle; window += 480) {
            float peak = 0.0f;
            bool silent = true;
            for (int64_t i = window; i < window + 480; ++i) {
                peak = std::max(peak, std::fabs(out.Channel(c)[i]));
                silent = silent && Bits(out.Channel(c)[i]) == 0u;
            }
            const bool toneExpected = expected[static_cast<std::size_t>(window) + 1] != 0.0f;
            EXPECT_EQ(silent, !toneExpected) << "channel " << c << " at sample " << window;
            if (toneExpected) {
                EXPECT_GT(peak, 0.06f) << "channel " << c << " at " << window;
            }
        }
    }
}

// Which channels sound, and at what level, as peak points at the sample rate:
// each point holds its tone's level or 0.
std::vector<std::vector<float>> Levels(const SequencePlan& plan, int64_t startSample,
                                       int64_t points) {
    const int channels = static_cast<int>(plan.channels.size());
    ChannelBuffers upper(channels, points);
    ChannelBuffers lower(channels, points);
    EXPECT_EQ(
        RenderPeaks(IdentifySettings(plan.format, channels), startSample, kClipRate, upper, lower),
        status::kDone);
    std::vector<std::vector<float>> levels;
    for (int c = 0; c < channels; ++c)
        levels.emplace_back(upper.Channel(c), upper.Channel(c) + points);
    return levels;
}

TEST_P(IdentSequence, SecondCycleStartsAsTheFirst) {
    const SequencePlan& plan = GetParam();
    ExpectRequestMatchesPlan(plan, plan.cycle - 1000, 6000);
    EXPECT_EQ(Levels(plan, plan.cycle, 30000), Levels(plan, 0, 30000));
}

// A host may split its requests anywhere: every short request holds exactly
// what its own span defines, and together they equal one long request within
// the drift of the repeated angle addition.
TEST_P(IdentSequence, ShortRequestsOfOddLengthsJoinAsOneLongRequest) {
    const SequencePlan& plan = GetParam();
    const int channels = static_cast<int>(plan.channels.size());
    const ToneSettings settings = IdentifySettings(plan.format, channels);
    const int64_t first = 12345;
    const int64_t total = plan.cycle + 7000;
    ChannelBuffers whole(channels, total);
    ASSERT_EQ(RenderAudio(settings, first, whole), status::kDone);

    const int64_t lengths[] = {1, 7, 997, 4799, 4801, 13, 24001, 3, 50000, 2};
    int64_t done = 0;
    for (std::size_t i = 0; done < total; ++i) {
        const int64_t n = std::min(lengths[i % std::size(lengths)], total - done);
        ChannelBuffers part(channels, n);
        ASSERT_EQ(RenderAudio(settings, first + done, part), status::kDone);
        ASSERT_TRUE(part.GuardsIntact());
        for (int c = 0; c < channels; ++c) {
            ExpectChannelIs(part.Channel(c), Expected(plan, c, first + done, n), c);
            for (int64_t s = 0; s < n; ++s) {
                const float joined = part.Channel(c)[s];
                const float longer = whole.Channel(c)[done + s];
                ASSERT_EQ(Bits(joined) == 0u, Bits(longer) == 0u) << c << " " << done + s;
                ASSERT_NEAR(joined, longer, 1e-4) << "channel " << c << " sample " << done + s;
            }
        }
        done += n;
    }
}

// Before media time 0 the sequence continues periodically: at time -t the same
// channels sound as at one cycle minus t, each tone in the phase of its
// absolute sample index.
TEST_P(IdentSequence, ContinuesPeriodicallyBeforeMediaTimeZero) {
    const SequencePlan& plan = GetParam();
    ExpectRequestMatchesPlan(plan, -plan.cycle, plan.cycle);
    ExpectRequestMatchesPlan(plan, -3 * plan.cycle - 4321, 9000);
    EXPECT_EQ(Levels(plan, -plan.cycle, plan.cycle), Levels(plan, 0, plan.cycle));
}

// Clips with fewer channels than the sequence has: only channels below the
// clip's count are written; with none, nothing is.
TEST_P(IdentSequence, WritesOnlyChannelsBelowTheClipsCount) {
    const SequencePlan& plan = GetParam();
    const int sequenceChannels = static_cast<int>(plan.channels.size());
    for (int32_t channelCount : {-1, 0, 1, sequenceChannels - 1, sequenceChannels, 8}) {
        SCOPED_TRACE(channelCount);
        ChannelBuffers out(8, 4800 * 3);
        ASSERT_EQ(RenderAudio(IdentifySettings(plan.format, channelCount), 4800 * 47, out),
                  status::kDone);
        for (int c = 0; c < 8; ++c) {
            if (c < std::min(channelCount, sequenceChannels)) {
                ExpectChannelIs(out.Channel(c), Expected(plan, c, 4800 * 47, 4800 * 3), c);
            } else {
                EXPECT_TRUE(out.Untouched(c)) << "channel " << c;
            }
        }
        EXPECT_TRUE(out.GuardsIntact());
    }
}

TEST_P(IdentSequence, EmptyRequestWritesNothing) {
    ChannelBuffers out(6, 16);
    ASSERT_EQ(RenderAudio(IdentifySettings(GetParam().format, 6), 100, 0, out.Pointers()),
              status::kDone);
    for (int c = 0; c < 6; ++c) EXPECT_TRUE(out.Untouched(c));
}

// Peak points hold each tone's level and 0 in its silences; the lower values
// are their negation. At 10 points a second every point is a 0.1 s step of
// the cycle.
TEST_P(IdentSequence, PeaksHoldTheLevelOfEachToneAndZeroInSilence) {
    const SequencePlan& plan = GetParam();
    const int channels = static_cast<int>(plan.channels.size());
    for (float peakRate : {10.0f, 48000.0f}) {
        SCOPED_TRACE(peakRate);
        const int64_t samplesPerPoint = static_cast<int64_t>(kClipRate / peakRate);
        const int64_t points = plan.cycle / samplesPerPoint + 3;
        const int64_t startSample = peakRate == 10.0f ? 0 : 4800 * 57 + 11;
        ChannelBuffers upper(channels, points);
        ChannelBuffers lower(channels, points);
        ASSERT_EQ(RenderPeaks(IdentifySettings(plan.format, channels), startSample, peakRate, upper,
                              lower),
                  status::kDone);
        for (int c = 0; c < channels; ++c) {
            const std::vector<float> levels =
                Expected(plan, c, startSample, points * samplesPerPoint, true);
            for (int64_t j = 0; j < points; ++j) {
                const float level = levels[static_cast<std::size_t>(j * samplesPerPoint)];
                ASSERT_EQ(Bits(upper.Channel(c)[j]), Bits(level))
                    << "channel " << c << " point " << j;
                ASSERT_EQ(Bits(lower.Channel(c)[j]), Bits(-level))
                    << "channel " << c << " point " << j;
            }
        }
        EXPECT_TRUE(upper.GuardsIntact());
        EXPECT_TRUE(lower.GuardsIntact());
    }
}

// A peak rate that places no points counts as 0 Hz: the sequences then write
// 0.0 into the upper values, and the lower values are their negation.
TEST_P(IdentSequence, PeaksAtNoRateAreZero) {
    const SequencePlan& plan = GetParam();
    const int channels = static_cast<int>(plan.channels.size());
    for (float peakRate : {0.0f, -10.0f, std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(peakRate);
        ChannelBuffers upper(channels, 50);
        ChannelBuffers lower(channels, 50);
        ASSERT_EQ(
            RenderPeaks(IdentifySettings(plan.format, channels), 1000, peakRate, upper, lower),
            status::kDone);
        for (int c = 0; c < channels; ++c) {
            for (std::size_t j = 0; j < 50; ++j) {
                ASSERT_EQ(Bits(upper.Channel(c)[j]), Bits(0.0f)) << c << " " << j;
                ASSERT_EQ(Bits(lower.Channel(c)[j]), Bits(-0.0f)) << c << " " << j;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, IdentSequence, testing::ValuesIn(Plans()),
                         [](const testing::TestParamInfo<SequencePlan>& info) {
                             return info.param.name;
                         });

// One defining range read directly, beside the plans above.
TEST(IdentSequenceRanges, BlitsChannelZeroPausesWhileChannelOneContinues) {
    ChannelBuffers out(6, 292800 - 278400);
    ASSERT_EQ(RenderAudio(IdentifySettings(kBlits, 6), 278400, out), status::kDone);
    EXPECT_TRUE(out.Silent(0));
    EXPECT_FALSE(out.Silent(1));
    for (int c = 2; c < 6; ++c) EXPECT_TRUE(out.Silent(c)) << c;
}

}  // namespace
