// Audio and peak requests through the built module: which settings decide,
// steady tones on every channel, the peak paths, and what the module does with
// requests and settings that cannot give a signal.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

#include "AudioHost.h"
#include "ReferenceTone.h"

namespace {

using namespace audiotest;

// Non-finite values go in as sample rates, frequencies, amplitudes and peak rates below. NaN
// compares false with everything, so a range test written as a plain comparison can let it through
// where an infinity would be caught.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();

// ---- settings ----------------------------------------------------------------

TEST(AudioRequest, WithoutSettingsAnswers5AndWritesNothing) {
    ChannelBuffers out(2, 64);
    // The braces leave both settings pointers unset, and that is the state under test. The buffers
    // are real, so a handler that rendered before looking for settings would show up in the
    // untouched checks.
    AudioRequest request{};
    request.sampleCount = 64;
    request.channelBuffers = out.Pointers();
    EXPECT_EQ(testsupport::TheModule().RenderAudio(request), status::kNoSettings);
    EXPECT_TRUE(out.Untouched(0));
    EXPECT_TRUE(out.Untouched(1));
    EXPECT_TRUE(out.GuardsIntact());
}

TEST(PeakRequest, WithoutSettingsAnswers5AndWritesNothing) {
    ChannelBuffers upper(2, 64);
    ChannelBuffers lower(2, 64);
    // The first two arguments are the stored record and the private copy, both null here. The rate
    // of 100 and the count of 64 are valid, so the missing settings alone decide the answer.
    EXPECT_EQ(RenderPeaks(MakePeakRequest(nullptr, nullptr, 0, 100.0f, 64, upper, lower)),
              status::kNoSettings);
    for (int c = 0; c < 2; ++c) {
        EXPECT_TRUE(upper.Untouched(c));
        EXPECT_TRUE(lower.Untouched(c));
    }
}

// The stored record decides over the private copy; without it the copy serves.
TEST(AudioRequest, StoredSettingsDecideOverThePrivateCopy) {
    const ToneSettings stored = SteadySettings(2, 1000.0f, 0.25f);
    const ToneSettings privateCopy = SteadySettings(2, 440.0f, 0.5f);
    // The two records differ in both frequency and amplitude, so a render from the wrong one
    // cannot match the reference. The rows cover both pointers set, stored alone and private
    // alone; neither set is the status test above.
    const struct {
        const ToneSettings* stored;
        const ToneSettings* privateCopy;
        float frequency;
        float amplitude;
    } cases[] = {
        {&stored, &privateCopy, 1000.0f, 0.25f},
        {&stored, nullptr, 1000.0f, 0.25f},
        {nullptr, &privateCopy, 440.0f, 0.5f},
    };
    for (const auto& c : cases) {
        ChannelBuffers out(2, 300);
        AudioRequest request{};
        // Sample 77 lies inside a cycle for both tones: 77 * 1000 / 48000 is about 1.60 cycles and
        // 77 * 440 / 48000 about 0.71. A handler that ignored the start would begin at phase 0 and
        // miss the reference.
        request.startSample = 77;
        request.sampleCount = 300;
        request.channelBuffers = out.Pointers();
        request.storedSettings = c.stored;
        request.privateSettings = c.privateCopy;
        ASSERT_EQ(testsupport::TheModule().RenderAudio(request), status::kDone);
        ExpectChannelIs(out.Channel(0), ReferenceTone(77, 48000.0, c.frequency, c.amplitude, 300),
                        0);
    }
}

TEST(PeakRequest, StoredSettingsDecideOverThePrivateCopy) {
    const ToneSettings stored = SteadySettings(1, 1000.0f, 0.25f);
    const ToneSettings privateCopy = SteadySettings(1, 1000.0f, 0.5f);
    // The second pair spells out its types because a bare nullptr would deduce std::nullptr_t, and
    // the elements of a braced list must share one type.
    for (const auto& [storedPointer, level] :
         {std::pair{&stored, 0.25f}, std::pair<const ToneSettings*, float>{nullptr, 0.5f}}) {
        ChannelBuffers upper(1, 8);
        ChannelBuffers lower(1, 8);
        ASSERT_EQ(
            RenderPeaks(MakePeakRequest(storedPointer, &privateCopy, 0, 100.0f, 8, upper, lower)),
            status::kDone);
        // A 1000 Hz tone lies above the rate of 100 points a second, so each upper value is the
        // plain amplitude. The level alone therefore tells which record was used: 0.25 for the
        // stored one, 0.5 for the private copy.
        for (std::size_t j = 0; j < 8; ++j) EXPECT_EQ(upper.Channel(0)[j], level);
    }
}

// The dispatcher hands the record in param2 to the handlers and reads neither
// param1 nor the standard parameters.
TEST(AudioRequest, SelectorsTakeTheirRecordFromTheSecondArgument) {
    const ToneSettings settings = SteadySettings(1);
    ChannelBuffers viaKit(1, 64);
    ChannelBuffers raw(1, 64);
    // The helper's result is the yardstick. The raw call below repeats the same start, count and
    // settings, so the two buffers may differ only if the dispatch path differs.
    ASSERT_EQ(RenderAudio(settings, 480, viaKit), status::kDone);
    AudioRequest request{};
    request.startSample = 480;
    request.sampleCount = 64;
    request.channelBuffers = raw.Pointers();
    request.storedSettings = &settings;
    // The first argument is a filler pattern that must not influence the result. The record's
    // address travels as an integer in the second argument, and the record has to outlive the
    // call.
    EXPECT_EQ(testsupport::TheModule().Call(kRenderAudio, 0x5A5A5A5A,
                                            reinterpret_cast<intptr_t>(&request)),
              status::kDone);
    // Comparing bits is stricter than comparing floats: it tells 0.0 from -0.0, which == treats as
    // equal.
    for (std::size_t i = 0; i < 64; ++i)
        EXPECT_EQ(Bits(raw.Channel(0)[i]), Bits(viaKit.Channel(0)[i]));

    ChannelBuffers upper(1, 4);
    ChannelBuffers lower(1, 4);
    // The peak record gets the same treatment as the audio record. The first upper and the last
    // lower value are enough to show that both pointer arrays and the count arrived.
    PeakRequest peaks = MakePeakRequest(&settings, nullptr, 0, 100.0f, 4, upper, lower);
    EXPECT_EQ(
        testsupport::TheModule().Call(kRenderPeaks, 0x5A5A5A5A, reinterpret_cast<intptr_t>(&peaks)),
        status::kDone);
    EXPECT_EQ(upper.Channel(0)[0], 0.25f);
    EXPECT_EQ(lower.Channel(0)[3], -0.25f);
}

// Requests share nothing: several host threads at once get what one gets.
TEST(AudioRequest, ThreadsAtOnceGetWhatOneThreadGets) {
    const ToneSettings settingsList[] = {SteadySettings(6), IdentifySettings(kBlits, 6),
                                         IdentifySettings(kEbuMultichannel, 6)};
    for (const ToneSettings& settings : settingsList) {
        ChannelBuffers alone(6, 9000);
        ASSERT_EQ(RenderAudio(settings, 200000, alone), status::kDone);
        std::vector<ChannelBuffers> results;
        // Every buffer set is created before the first thread starts. Growing the vector later
        // could move its elements while threads still hold references to them.
        for (int t = 0; t < 4; ++t) results.emplace_back(6, 9000);
        std::vector<std::thread> threads;
        // Each thread writes to its own buffers while all four read the same settings object. The
        // captured references stay valid because the threads are joined inside this loop body.
        for (ChannelBuffers& result : results)
            threads.emplace_back([&] {
                // The status is not looked at here; a render that failed or was disturbed shows as
                // a difference from the single-threaded result. Each round overwrites the previous
                // one, so the comparison sees the state after the last.
                for (int round = 0; round < 5; ++round) RenderAudio(settings, 200000, result);
            });
        // All threads must be joined before the buffers are read, or the reads would race with the
        // writes. Destroying a thread that is still joinable would also end the process.
        for (std::thread& thread : threads) thread.join();
        for (const ChannelBuffers& result : results)
            for (int c = 0; c < 6; ++c)
                for (std::size_t i = 0; i < 9000; ++i)
                    ASSERT_EQ(Bits(result.Channel(c)[i]), Bits(alone.Channel(c)[i]));
    }
}

// ---- steady tones --------------------------------------------------------------

TEST(SteadyTone, EveryChannelCarriesTheSameBitsChannelFiveIncluded) {
    ChannelBuffers out(6, 4096);
    // At 997 Hz sample 123456 is about 2564.28 cycles in, so the expected tone starts mid-cycle.
    // One reference serves all six channels, which makes a channel with its own phase or level
    // fail.
    ASSERT_EQ(RenderAudio(SteadySettings(6, 997.0f, 0.7f), 123456, out), status::kDone);
    const std::vector<float> expected = ReferenceTone(123456, 48000.0, 997.0f, 0.7f, 4096);
    for (int c = 0; c < 6; ++c) ExpectChannelIs(out.Channel(c), expected, c);
    EXPECT_TRUE(out.GuardsIntact());
}

// 48000 samples are 1000 whole cycles of 1000 Hz.
TEST(SteadyTone, WholeCyclesIntoTheClipStartAtExactlyZero) {
    ChannelBuffers out(2, 16);
    ASSERT_EQ(RenderAudio(SteadySettings(2), 48000, out), status::kDone);
    // Zero bits mean +0.0. A negative zero, or a tiny remainder from taking the sine of a large
    // multiple of 2 pi, would fail.
    EXPECT_EQ(Bits(out.Channel(0)[0]), 0u);
    EXPECT_EQ(Bits(out.Channel(1)[0]), 0u);
    // One sample later the phase is 1/48 of a cycle, and 0.25 * sin(2 pi / 48) is about 0.0326315.
    // This pins the default tone at 1000 Hz and level 0.25.
    EXPECT_NEAR(out.Channel(0)[1], 0.0326315, 1e-7);
}

TEST(SteadyTone, ShortRequestsJoinAsOneLongRequest) {
    const ToneSettings settings = SteadySettings(2, 1000.0f, 0.25f);
    ChannelBuffers whole(2, 10000);
    // The long request covers samples -5000 to 4999, so the joins are tested on both sides of
    // media time 0.
    ASSERT_EQ(RenderAudio(settings, -5000, whole), status::kDone);
    int64_t done = 0;
    // The lengths add up to 10000, the length of the long request. The third piece starts at
    // sample -4000 and ends at 800, so one short request crosses 0 by itself.
    for (int64_t n : {1, 999, 4801, 13, 4186}) {
        ChannelBuffers part(2, n);
        ASSERT_EQ(RenderAudio(settings, -5000 + done, part), status::kDone);
        ExpectChannelIs(part.Channel(1), ReferenceTone(-5000 + done, 48000.0, 1000.0f, 0.25f, n),
                        1);
        // Channel 0 is held against the long render with a tolerance, because a piece that begins
        // at its own start index need not round exactly as a run that reached that sample from
        // further back.
        for (int64_t i = 0; i < n; ++i)
            ASSERT_NEAR(part.Channel(0)[i], whole.Channel(0)[done + i], 1e-5) << done + i;
        done += n;
    }
}

// Channel counts of 0 or less and empty requests write nothing, and still
// answer 0; a format that names no sequence renders nothing.
struct NothingCase {
    const char* name;
    ToneSettings settings;
    // The count is passed to the request separately from the buffer size, which stays at 64. With
    // a count of 0 there is still room for a stray write to be seen.
    uint32_t count;
};

TEST(AudioRequest, NothingToRenderWritesNothingAndAnswersDone) {
    // clang-format off
    const NothingCase cases[] = {
        {"steady, no channels", SteadySettings(0), 64},
        {"steady, negative channel count", SteadySettings(-3), 64},
        {"steady, empty request", SteadySettings(4), 0},
        {"format 4", IdentifySettings(4, 6), 64},
        {"format -1", IdentifySettings(-1, 6), 64},
        {"format 99", IdentifySettings(99, 6), 64},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Six channels are supplied whatever the settings say, so that writes from a wrongly read
        // channel count of 0 or -3 land in memory the test can inspect.
        ChannelBuffers out(6, 64);
        ASSERT_EQ(RenderAudio(c.settings, 0, c.count, out.Pointers()), status::kDone);
        for (int ch = 0; ch < 6; ++ch) EXPECT_TRUE(out.Untouched(ch)) << ch;
        EXPECT_TRUE(out.GuardsIntact());
    }
}

// ---- settings that cannot give a signal ------------------------------------------

ToneSettings WithSampleRate(ToneSettings settings, float sampleRate) {
    settings.sampleRate = sampleRate;
    return settings;
}

// Channels from the written count upward must stay untouched. A stereo sequence on a six-channel
// clip has 2 here, so silence on channels 2 to 5 would be as wrong as noise on 0 and 1.
struct UnsoundCase {
    const char* name;
    ToneSettings settings;
    int written;  // leading channels that receive 0.0
};

std::vector<UnsoundCase> UnsoundCases() {
    std::vector<UnsoundCase> cases;
    // The last two rates are finite and positive, yet give no usable tick count per sample: 1e-30
    // Hz overflows int64 and 3e38 Hz truncates to 0 ticks. A check for finite and positive alone
    // would pass them.
    for (float rate : {kNaN, kInf, -kInf, 0.0f, -48000.0f, 1e-30f, 3e38f}) {
        cases.push_back(
            {"steady tone, bad sample rate", WithSampleRate(SteadySettings(3), rate), 3});
        cases.push_back({"EBU stereo on 5.1, bad sample rate",
                         WithSampleRate(IdentifySettings(kEbuStereo1000, 6), rate), 2});
        cases.push_back({"EBU multichannel on three channels, bad sample rate",
                         WithSampleRate(IdentifySettings(kEbuMultichannel, 3), rate), 3});
        cases.push_back(
            {"BLITS, bad sample rate", WithSampleRate(IdentifySettings(kBlits, 6), rate), 6});
    }
    // Here the sample rate stays good and one tone value at a time is bad, so each value needs its
    // own check.
    for (float value : {kNaN, kInf, -kInf}) {
        cases.push_back({"frequency not finite", SteadySettings(4, value, 0.25f), 4});
        cases.push_back({"amplitude not finite", SteadySettings(4, 1000.0f, value), 4});
    }
    return cases;
}

TEST(AudioRequest, SettingsWithoutASignalWriteSilenceOnTheirChannels) {
    for (const UnsoundCase& c : UnsoundCases()) {
        // Case names repeat for every rate, so the trace adds the numbers that identify the
        // failing one.
        SCOPED_TRACE(testing::Message()
                     << c.name << " " << c.settings.sampleRate << " Hz, " << c.settings.frequency
                     << " Hz tone at " << c.settings.amplitude);
        // Eight channels are more than any case has, which leaves at least two beyond the clip to
        // catch writes past its channel count.
        ChannelBuffers out(8, 300);
        ASSERT_EQ(RenderAudio(c.settings, 48000, out), status::kDone);
        for (int ch = 0; ch < 8; ++ch) {
            if (ch < c.written) {
                EXPECT_TRUE(out.Silent(ch)) << "channel " << ch;
            } else {
                EXPECT_TRUE(out.Untouched(ch)) << "channel " << ch;
            }
        }
        EXPECT_TRUE(out.GuardsIntact());
    }
}

TEST(PeakRequest, SettingsWithoutASignalWriteSilence) {
    for (const UnsoundCase& c : UnsoundCases()) {
        SCOPED_TRACE(testing::Message()
                     << c.name << " " << c.settings.sampleRate << " Hz, " << c.settings.frequency
                     << " Hz tone at " << c.settings.amplitude);
        ChannelBuffers upper(8, 40);
        ChannelBuffers lower(8, 40);
        ASSERT_EQ(RenderPeaks(c.settings, 480, 100.0f, upper, lower), status::kDone);
        for (int ch = 0; ch < 8; ++ch) {
            if (ch < c.written) {
                EXPECT_TRUE(upper.Silent(ch)) << "channel " << ch;
            } else {
                EXPECT_TRUE(upper.Untouched(ch)) << "channel " << ch;
            }
            // The lower arrays are checked only for NaN. On channels of the clip that the sequence
            // skips, they hold the negated prior contents of the upper arrays, so neither silence
            // nor untouched would hold for every case.
            for (std::size_t j = 0; j < 40; ++j)
                ASSERT_FALSE(std::isnan(lower.Channel(ch)[j])) << "channel " << ch;
        }
        EXPECT_TRUE(upper.GuardsIntact());
        EXPECT_TRUE(lower.GuardsIntact());
    }
}

// Positions whose tick products overflow: defined arithmetic, finite samples,
// nothing written outside the request's buffers.
TEST(AudioRequest, AbsurdPositionsStayWithinTheBuffers) {
    // The last entry runs at 8000 Hz, where a sample has six times the ticks it has at 48000 Hz,
    // so its products leave the int64 range at positions six times nearer to 0.
    const ToneSettings settingsList[] = {SteadySettings(2), IdentifySettings(kEbuStereo400, 2),
                                         IdentifySettings(kEbuMultichannel, 6),
                                         IdentifySettings(kBlits, 6),
                                         SteadySettings(2, 1000.0f, 0.25f, 8000.0f)};
    for (const ToneSettings& settings : settingsList) {
        // At 5292000 ticks a sample the int64 range ends near sample 1.74289e12, and the last
        // start lies just past that. From the largest starts, even adding a sample offset within
        // the request would overflow.
        for (int64_t start : {kInt64Max, kInt64Max - 100, kInt64Min, kInt64Min + 1,
                              int64_t{1} << 62, -(int64_t{1} << 61), int64_t{1742898385017}}) {
            SCOPED_TRACE(testing::Message() << "format " << settings.identifierFormat << " mode "
                                            << settings.mode << " from " << start);
            ChannelBuffers out(settings.channelCount, 5000);
            ASSERT_EQ(RenderAudio(settings, start, out), status::kDone);
            // No particular values are expected at such positions. The samples must merely be
            // finite, which rules out a NaN or infinity coming from an overflowed phase.
            for (int ch = 0; ch < settings.channelCount; ++ch)
                for (std::size_t i = 0; i < 5000; ++i)
                    ASSERT_TRUE(std::isfinite(out.Channel(ch)[i])) << ch << " " << i;
            EXPECT_TRUE(out.GuardsIntact());

            ChannelBuffers upper(settings.channelCount, 300);
            ChannelBuffers lower(settings.channelCount, 300);
            // The peak path has its own conversion from start sample to point, so the same
            // positions are run through it too. Here the status and the guards are what counts.
            ASSERT_EQ(RenderPeaks(settings, start, 100.0f, upper, lower), status::kDone);
            EXPECT_TRUE(upper.GuardsIntact());
            EXPECT_TRUE(lower.GuardsIntact());
        }
    }
}

// ---- peaks of steady tones ---------------------------------------------------------

struct EnvelopeCase {
    const char* name;
    float frequency;
    float peakRate;
};

// A tone at or above the point rate has the amplitude as its envelope: upper
// values hold it, lower values its negation. Rates that place no points count
// as 0 Hz, below every tone.
TEST(PeakRequest, ToneAtOrAboveThePointRateGivesTheEnvelope) {
    // The second row pins the boundary: equality belongs to the envelope side. The last four use
    // 50 Hz, which is sampled point by point at a rate of 100, so there it is the unusable rate
    // that selects the envelope.
    const EnvelopeCase cases[] = {
        {"1000 Hz at 100 points a second", 1000.0f, 100.0f},
        {"frequency equal to the point rate", 100.0f, 100.0f},
        {"rate 0", 50.0f, 0.0f},
        {"rate NaN", 50.0f, kNaN},
        {"rate infinite", 50.0f, kInf},
        {"rate negative", 50.0f, -100.0f},
    };
    for (const EnvelopeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ChannelBuffers upper(6, 100);
        ChannelBuffers lower(6, 100);
        ASSERT_EQ(
            RenderPeaks(SteadySettings(6, c.frequency, 0.25f), 4800, c.peakRate, upper, lower),
            status::kDone);
        for (int ch = 0; ch < 6; ++ch) {
            for (std::size_t j = 0; j < 100; ++j) {
                ASSERT_EQ(Bits(upper.Channel(ch)[j]), Bits(0.25f)) << ch << " " << j;
                ASSERT_EQ(Bits(lower.Channel(ch)[j]), Bits(-0.25f)) << ch << " " << j;
            }
        }
        EXPECT_TRUE(upper.GuardsIntact());
        EXPECT_TRUE(lower.GuardsIntact());
    }
}

// A slower tone is sampled at the points themselves, and the lower values
// equal the upper ones.
TEST(PeakRequest, ToneBelowThePointRateIsSampledAtThePoints) {
    ChannelBuffers upper(2, 250);
    ChannelBuffers lower(2, 250);
    ASSERT_EQ(RenderPeaks(SteadySettings(2, 50.0f, 0.25f), 4800 * 3 + 960, 100.0f, upper, lower),
              status::kDone);
    // 4800 * 3 + 960 samples at 48000 Hz are 30.2 points at 100 Hz: the first
    // point is point 30.
    const std::vector<float> expected = ReferenceTone(30, 100.0, 50.0f, 0.25f, 250);
    // Both arrays are compared with the same reference, without a change of sign. That separates
    // this path from the envelope, where the lower value is the negated amplitude.
    for (int ch = 0; ch < 2; ++ch) {
        ExpectChannelIs(upper.Channel(ch), expected, ch);
        ExpectChannelIs(lower.Channel(ch), expected, ch);
    }
}

TEST(PeakRequest, NoPointsWritesNothing) {
    // The smallest int32 has no positive counterpart, and a negative count turned into an unsigned
    // size becomes huge. Counts must therefore be rejected before any such conversion.
    for (int32_t count : {0, -1, std::numeric_limits<int32_t>::min()}) {
        for (const ToneSettings& settings : {SteadySettings(2), IdentifySettings(kBlits, 6)}) {
            ChannelBuffers upper(6, 8);
            ChannelBuffers lower(6, 8);
            ASSERT_EQ(
                RenderPeaks(MakePeakRequest(&settings, nullptr, 0, 100.0f, count, upper, lower)),
                status::kDone);
            // The lower arrays must stay untouched as well, so the negation step may not run for a
            // count of 0 or less.
            for (int ch = 0; ch < 6; ++ch) {
                EXPECT_TRUE(upper.Untouched(ch));
                EXPECT_TRUE(lower.Untouched(ch));
            }
        }
    }
}

// A format that names no sequence renders nothing, yet the lower values are
// still the negated upper ones, on every channel of the clip.
TEST(PeakRequest, UnknownFormatStillNegatesTheUpperValues) {
    ChannelBuffers upper(3, 20, 0.5f);
    ChannelBuffers lower(3, 20);
    // The last channel gets a ramp from -0.0 to -19, so the negation must read each point of each
    // channel and not repeat one value. Its first point is -0.0, whose negation is +0.0 in the bit
    // comparison below.
    for (std::size_t j = 0; j < 20; ++j) upper.Channel(2)[j] = -static_cast<float>(j);
    ASSERT_EQ(RenderPeaks(IdentifySettings(4, 3), 0, 100.0f, upper, lower), status::kDone);
    for (int ch = 0; ch < 3; ++ch) {
        for (std::size_t j = 0; j < 20; ++j) {
            const float held = ch == 2 ? -static_cast<float>(j) : 0.5f;
            EXPECT_EQ(Bits(upper.Channel(ch)[j]), Bits(held));
            EXPECT_EQ(Bits(lower.Channel(ch)[j]), Bits(-held));
        }
    }
}

// A stereo sequence on a 5.1 clip writes channels 0 and 1; the lower values
// of the other four are still the negation of whatever their upper arrays hold.
TEST(PeakRequest, LowerValuesCoverEveryChannelOfTheClip) {
    // The prefill of 0.75 differs from the sequence's own level of 0.125, so each channel shows
    // whether it was rendered or merely negated.
    ChannelBuffers upper(6, 30, 0.75f);
    ChannelBuffers lower(6, 30);
    ASSERT_EQ(RenderPeaks(IdentifySettings(kEbuStereo1000, 6), 0, 100.0f, upper, lower),
              status::kDone);
    for (int ch = 0; ch < 6; ++ch) {
        // Channels 0 and 1 are overwritten with 0.125 before the negation, giving -0.125 below.
        // Channels 2 to 5 keep 0.75 and give -0.75, so negation has to follow rendering and run
        // over the clip's channel count.
        const float held = ch < 2 ? 0.125f : 0.75f;
        for (std::size_t j = 0; j < 30; ++j) {
            EXPECT_EQ(upper.Channel(ch)[j], held) << ch;
            EXPECT_EQ(lower.Channel(ch)[j], -held) << ch;
        }
    }
}

}  // namespace
