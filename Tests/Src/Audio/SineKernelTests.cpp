// The sine kernel: exact samples, phase from the absolute sample index,
// spreading and clearing over channel lists, and the rate and piece helpers.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "ChannelBuffers.h"
#include "ReferenceTone.h"
#include "SineKernel.h"

namespace {

using testsupport::Bits;
using testsupport::ChannelBuffers;
using testsupport::ExpectChannelIs;
using testsupport::kGuardSample;
using testsupport::ReferenceTone;

// The rate is held as ticks per sample: 5292000 ticks times 48000 samples make the 254016000000
// ticks of one second.
constexpr FrameRate kRate48k{5292000};

// The product must fit in int64, which at 48 kHz allows about 1.74e12 samples either way. The
// default rate lets tests with an unusable rate still pass a sensible start time.
TickTime AtSample(int64_t sample, FrameRate rate = kRate48k) {
    return TickTime(sample * rate.TicksPerFrame());
}

// ---- RenderTone --------------------------------------------------------------

TEST(RenderTone, ThousandHertzAtQuarterLevelStartsAtZero) {
    ChannelBuffers out(1, 4);
    RenderTone(kRate48k, AtSample(0), 1000.0f, 0.25f, out.Channel(0), 4, ToneFill::kSine);
    // Bits of 0 demand +0.0, which a float comparison could not tell from -0.0.
    EXPECT_EQ(Bits(out.Channel(0)[0]), 0u);
    EXPECT_NEAR(out.Channel(0)[1], 0.0326315, 1e-7);
    ExpectChannelIs(out.Channel(0), ReferenceTone(0, 48000.0, 1000.0f, 0.25f, 4), 0);
    EXPECT_TRUE(out.GuardsIntact());
}

// 48 samples are one whole cycle of 1000 Hz: whatever span came before, the
// span starts again at exactly 0.0.
TEST(RenderTone, SpanStartingOnAWholeCycleStartsAtExactlyZero) {
    // The sine of a rounded multiple of 2 pi is not exactly 0, so whole cycles have to be dropped
    // before the sine is taken. The last start is 1000003 cycles in, where an error that grows
    // with position would be largest.
    for (int64_t first : {int64_t{48}, int64_t{480}, int64_t{48000}, int64_t{48} * 1000003}) {
        ChannelBuffers out(1, 2);
        RenderTone(kRate48k, AtSample(first), 1000.0f, 0.25f, out.Channel(0), 2, ToneFill::kSine);
        EXPECT_EQ(Bits(out.Channel(0)[0]), 0u) << first;
    }
}

// The rate is given in ticks per sample so that it is exact, and the reference gets its Hz by
// converting back.
struct ToneCase {
    const char* name;
    int64_t firstSample;
    int64_t ticksPerSample;
    float frequency;
    float amplitude;
    int64_t count;
};

// Exact samples against the definition, for common rates, tones above half
// the sample rate (rendered without any limit), far positions and times
// before media time 0 (the index floors, so the phase stays that of the
// absolute index).
TEST(RenderTone, SamplesAreExactlyTheDefinedSine) {
    // The far row starts at 2^40 samples, about 5.8e18 ticks, which still fits in int64. The row
    // before media time 0 runs from sample -1000 to 999, so a single span crosses 0. At 30 kHz
    // each sample advances 0.625 of a cycle.
    const ToneCase cases[] = {
        {"1 kHz at 48 kHz", 0, 5292000, 1000.0f, 0.25f, 1000},
        {"400 Hz at 44.1 kHz", 12345, 5760000, 400.0f, 0.5f, 777},
        {"88.5 Hz at 96 kHz", 1000000, 2646000, 88.5f, 0.125f, 500},
        {"30 kHz at 48 kHz, above half the rate", 7, 5292000, 30000.0f, 1.0f, 300},
        {"far into the clip", int64_t{1} << 40, 5292000, 1000.0f, 0.25f, 100},
        {"before media time 0", -1000, 5292000, 1000.0f, 0.25f, 2000},
        {"negative frequency", 3, 5292000, -440.0f, 0.25f, 100},
    };
    for (const ToneCase& c : cases) {
        SCOPED_TRACE(c.name);
        const FrameRate rate(c.ticksPerSample);
        ChannelBuffers out(1, c.count);
        // The start time uses the row's own rate, so it falls exactly on a sample and the index
        // recovered from it is the row's first sample.
        RenderTone(rate, AtSample(c.firstSample, rate), c.frequency, c.amplitude, out.Channel(0),
                   c.count, ToneFill::kSine);
        ExpectChannelIs(
            out.Channel(0),
            ReferenceTone(c.firstSample, HzFromFrameRate(rate), c.frequency, c.amplitude, c.count),
            0);
        EXPECT_TRUE(out.GuardsIntact());
    }
}

TEST(RenderTone, ASplitSpanJoinsWithinTheDrift) {
    ChannelBuffers whole(1, 1000);
    ChannelBuffers split(1, 1000);
    RenderTone(kRate48k, AtSample(0), 1000.0f, 0.25f, whole.Channel(0), 1000, ToneFill::kSine);
    RenderTone(kRate48k, AtSample(0), 1000.0f, 0.25f, split.Channel(0), 500, ToneFill::kSine);
    // Sample 500 is about 10.42 cycles in, so the second call must derive its phase from the start
    // time. Starting at phase 0 would leave a visible step at the join.
    RenderTone(kRate48k, AtSample(500), 1000.0f, 0.25f, split.Channel(0) + 500, 500,
               ToneFill::kSine);
    ExpectChannelIs(split.Channel(0), std::vector<float>(whole.Channel(0), whole.Channel(0) + 500),
                    0);
    // The second half is compared with a tolerance: the split call starts afresh at sample 500,
    // while the long call has already run 500 samples and carries their rounding.
    for (std::size_t i = 500; i < 1000; ++i)
        EXPECT_NEAR(split.Channel(0)[i], whole.Channel(0)[i], 1e-6) << i;
}

TEST(RenderTone, ConstantFillWritesTheAmplitudeForAnyToneAndRate) {
    // A level fill may not depend on a sample period or a phase. Rates of 0 or less, a NaN
    // frequency and a start before 0 would each disturb a sine, yet the amplitude must come out
    // exactly.
    for (FrameRate rate : {kRate48k, FrameRate(1), kelmediatypes::kFrameRate_None, FrameRate(0),
                           FrameRate(-5292000)}) {
        for (float frequency : {1000.0f, 0.0f, 1e9f, std::numeric_limits<float>::quiet_NaN()}) {
            ChannelBuffers out(1, 9);
            RenderTone(rate, AtSample(-3), frequency, 0.125f, out.Channel(0), 9, ToneFill::kLevel);
            for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(out.Channel(0)[i], 0.125f);
            EXPECT_TRUE(out.GuardsIntact());
        }
    }
}

// A rate without a sample period has no sine: silence, never NaN.
TEST(RenderTone, RateWithoutPeriodGivesSilence) {
    // These are the rates with no positive, usable tick count. The start time comes from the 48
    // kHz default, so the rate passed to the call is the one thing wrong.
    for (FrameRate rate : {kelmediatypes::kFrameRate_None, FrameRate(0), FrameRate(-5292000)}) {
        ChannelBuffers out(1, 5);
        RenderTone(rate, AtSample(10), 1000.0f, 0.25f, out.Channel(0), 5, ToneFill::kSine);
        for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(Bits(out.Channel(0)[i]), 0u);
        EXPECT_TRUE(out.GuardsIntact());
    }
}

TEST(RenderTone, CountOfZeroOrLessWritesNothing) {
    // The smallest int64 becomes 0 when cut to 32 bits and stays negative when negated, so the
    // count has to be tested at full width before it is used.
    for (int64_t count : {int64_t{0}, int64_t{-1}, std::numeric_limits<int64_t>::min()}) {
        for (ToneFill fill : {ToneFill::kSine, ToneFill::kLevel}) {
            // The buffer has no samples of its own, so even one written sample would land on a
            // guard.
            ChannelBuffers out(1, 0);
            RenderTone(kRate48k, AtSample(0), 1000.0f, 0.25f, out.Channel(0), count, fill);
            EXPECT_TRUE(out.GuardsIntact());
        }
    }
}

// ---- spreading over channels ---------------------------------------------------

TEST(RenderToneOnChannels, EveryListedChannelCarriesTheSameBits) {
    constexpr int64_t kOffset = 3;
    constexpr int64_t kCount = 101;
    ChannelBuffers channels(6, kOffset + kCount + 2);
    // The start time belongs to the first sample written, not to the start of the buffer: index 17
    // of the tone lands at buffer position 3.
    RenderToneOnChannels(kRate48k, ChannelList{0, 1, 2, 3, 4, 5}, AtSample(17), 997.0f, 0.5f,
                         channels.Pointers(), kOffset, kCount, ToneFill::kSine);
    const std::vector<float> expected = ReferenceTone(17, 48000.0, 997.0f, 0.5f, kCount);
    for (int channel = 0; channel < 6; ++channel) {
        const float* samples = channels.Channel(channel);
        ExpectChannelIs(samples + kOffset, expected, channel);
        // The samples before the offset and the one just after the span must keep their fill,
        // which catches a span shifted or too long by one.
        for (int64_t i = 0; i < kOffset; ++i) EXPECT_EQ(samples[i], kGuardSample) << channel;
        EXPECT_EQ(samples[kOffset + kCount], kGuardSample) << channel;
    }
    EXPECT_TRUE(channels.GuardsIntact());
}

TEST(RenderToneOnChannels, EmptyListWritesNothing) {
    ChannelBuffers channels(6, 8);
    RenderToneOnChannels(kRate48k, ChannelList{}, AtSample(0), 1000.0f, 0.25f, channels.Pointers(),
                         0, 8, ToneFill::kSine);
    for (int channel = 0; channel < 6; ++channel) EXPECT_TRUE(channels.Untouched(channel));
}

TEST(SilenceChannels, ZeroesExactlyTheListedSpans) {
    constexpr int64_t kOffset = 5;
    constexpr int64_t kCount = 37;
    ChannelBuffers channels(6, kOffset + kCount + 3);
    // Channels 0 and 1 are left off the list and must keep their fill, even though their pointers
    // are in the same array.
    SilenceChannels(ChannelList{2, 3, 4, 5}, channels.Pointers(), kOffset, kCount);
    for (int channel = 0; channel < 6; ++channel) {
        SCOPED_TRACE(channel);
        for (int64_t i = 0; i < kOffset + kCount + 3; ++i) {
            // With offset 5 and count 37 the cleared samples are 5 to 41 of 45, so both edges of
            // the span are checked on each listed channel.
            const bool cleared = channel >= 2 && i >= kOffset && i < kOffset + kCount;
            EXPECT_EQ(Bits(channels.Channel(channel)[i]), Bits(cleared ? 0.0f : kGuardSample))
                << "sample " << i;
        }
    }
    EXPECT_TRUE(channels.GuardsIntact());
}

TEST(SilenceChannels, NullBuffersOrEmptyListWriteNothing) {
    SilenceChannels(ChannelList{0, 1}, nullptr, 0, 16);  // must not crash
    ChannelBuffers channels(6, 4);
    SilenceChannels(ChannelList{}, channels.Pointers(), 0, 4);
    for (int channel = 0; channel < 6; ++channel) EXPECT_TRUE(channels.Untouched(channel));
}

// The vector operations count in 32 bits: longer spans go in runs that cover
// the whole span, each within range.
TEST(ForEachVectorRun, SplitsCountsBeyondTheRunLengthWithoutGapOrOverlap) {
    // Each expected run is an offset and a length. Offsets need 64 bits because they can pass the
    // int32 range even though no single length does.
    struct Case {
        int64_t count;
        int32_t longest;
        std::vector<std::pair<int64_t, int32_t>> runs;
    };
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    // The last row is 2 * 2147483647 + 1, so two full runs leave one sample at offset 4294967294.
    // Cut to 32 bits that count would be -1 and nothing would run. An exact multiple, as in 8 by
    // 4, must not add an empty run.
    const Case cases[] = {
        {10, 4, {{0, 4}, {4, 4}, {8, 2}}},
        {8, 4, {{0, 4}, {4, 4}}},
        {3, 4, {{0, 3}}},
        {0, 4, {}},
        {-5, 4, {}},
        {int64_t{1} << 29, kMax, {{0, 1 << 29}}},
        {int64_t{kMax} + 6, kMax, {{0, kMax}, {kMax, 6}}},
        {int64_t{4294967295}, kMax, {{0, kMax}, {kMax, kMax}, {2 * int64_t{kMax}, 1}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int64_t, int32_t>> runs;
        // The callback just records its arguments, so spans of billions of samples are tested
        // without allocating them.
        ForEachVectorRun(
            c.count, [&](int64_t offset, int32_t n) { runs.emplace_back(offset, n); }, c.longest);
        EXPECT_EQ(runs, c.runs) << c.count << " in runs of " << c.longest;
    }
}

// ---- rates and pieces ------------------------------------------------------------

TEST(FrameRateFromHz, DividesTheTickRateAndTruncatesTowardZero) {
    struct Case {
        float hz;
        int64_t ticks;
    };
    constexpr int64_t kNone = std::numeric_limits<int64_t>::max();
    // Two results mark rates without a period: 0 when the quotient is below one tick, and the
    // largest int64 when there is no quotient that fits. At 1e-30 Hz it would be about 2.5e41.
    // RenderTone answers both with silence.
    const Case cases[] = {
        {48000.0f, 5292000},
        {44100.0f, 5760000},
        {11.0f, 23092363636},    // 23092363636.36...
        {-11.0f, -23092363636},  // toward zero, not down
        {100.0f, 2540160000},
        {0.0f, kNone},
        {-0.0f, kNone},
        {3e38f, 0},  // fewer than one tick a period
        {std::numeric_limits<float>::infinity(), 0},
        // No int64 quotient: the no-rate count, never an undefined conversion.
        {std::numeric_limits<float>::quiet_NaN(), kNone},
        {1e-30f, kNone},
        {-1e-30f, kNone},
    };
    for (const Case& c : cases) EXPECT_EQ(FrameRateFromHz(c.hz).TicksPerFrame(), c.ticks) << c.hz;
}

TEST(FrameRateFromHz, CommonSampleRatesConvertExactlyBothWays) {
    for (float hz : {8000.0f, 11025.0f, 16000.0f, 22050.0f, 24000.0f, 32000.0f, 44100.0f, 48000.0f,
                     88200.0f, 96000.0f, 176400.0f, 192000.0f}) {
        const FrameRate rate = FrameRateFromHz(hz);
        // Multiplying back gives the full tick rate only if the division left no remainder, so
        // these rates lose nothing to truncation. At 11025 Hz, for example, the period is 23040000
        // ticks.
        EXPECT_EQ(rate.TicksPerFrame() * static_cast<int64_t>(hz), kelmediatypes::kTicksPerSecond)
            << hz;
        EXPECT_EQ(HzFromFrameRate(rate), static_cast<double>(hz));
    }
    // The no-rate value converts to 0 Hz instead of a tiny positive rate, so it cannot pass for a
    // very slow one.
    EXPECT_EQ(HzFromFrameRate(kelmediatypes::kFrameRate_None), 0.0);
}

TEST(PieceLength, CountsWholeSamplesToTheEarlierEndAndNeverGivesZero) {
    struct Case {
        const char* name;
        int64_t pieceStart;
        int64_t boundary;
        int64_t requestEnd;
        int64_t length;
    };
    // Boundaries are written as multiples of the sample period, so a row can place an end on a
    // sample or a chosen number of ticks past it.
    const int64_t s = kRate48k.TicksPerFrame();
    // An end at 10.5 samples floors to 10. An end one tick after the start divides to 0 and is
    // raised to 1, as is an end equal to the start. A loop that advances by the result therefore
    // moves on each pass, but the last piece can reach past the end given.
    const Case cases[] = {
        {"to the boundary", 0, 100 * s, 200 * s, 100},
        {"to the request's end", 0, 100 * s, 40 * s, 40},
        {"equal ends take the boundary", 10 * s, 50 * s, 50 * s, 40},
        {"part of a sample floors", 0, 10 * s + s / 2, 200 * s, 10},
        {"less than one sample gives 1", 5 * s, 5 * s + 1, 200 * s, 1},
        {"nothing left gives 1", 5 * s, 5 * s, 5 * s, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PieceLength(kRate48k, TickTime(c.pieceStart), TickTime(c.boundary),
                              TickTime(c.requestEnd)),
                  c.length)
            << c.name;
}

}  // namespace
