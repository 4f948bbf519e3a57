// verify's one reading of the sound: the reader, the analysis and the
// loudness on threads of their own give the same report as on one thread,
// the file is read once, the sync bursts come from that reading, and a
// failure reaches the caller. Run under ThreadSanitizer by the tsan preset.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "App/VerifyReport.h"
#include "Verify/SoundCheck.h"
#include "Verify/SoundReading.h"

namespace {

using namespace barsandtone;

// A 1 kHz sine of peak amplitude 0.125 on every channel, `frames` long;
// raises at its `failAt`-th frame when asked to, in every pass that gets there.
class SineSource final {
  public:
    SineSource(StreamFormat format, int64_t frames, int64_t failAt = -1)
        : mFormat(format), mFrames(frames), mFailAt(failAt) {}

    StreamFormat Format() const { return mFormat; }
    std::size_t Read(std::span<float> interleaved) {
        const auto channels = static_cast<std::size_t>(mFormat.channelCount);
        const auto frames =
            static_cast<int64_t>(std::min<std::size_t>(interleaved.size() / channels, 4000));
        const int64_t end = std::min(mAt + frames, mFrames);
        if (mFailAt >= 0 && end > mFailAt) throw std::runtime_error("the disk went away");
        for (int64_t n = mAt; n < end; ++n) {
            const auto x =
                static_cast<float>(0.125 * std::sin(2.0 * std::numbers::pi * 1000.0 *
                                                    static_cast<double>(n) / mFormat.sampleRate));
            for (std::size_t c = 0; c < channels; ++c)
                interleaved[static_cast<std::size_t>(n - mAt) * channels + c] = x;
        }
        const auto read = static_cast<std::size_t>(end - mAt);
        mAt = end;
        framesRead += static_cast<int64_t>(read);
        return read;
    }
    void Rewind() { mAt = 0; }

    int64_t framesRead = 0;  // in all, over every reading

  private:
    StreamFormat mFormat;
    int64_t mFrames;
    int64_t mFailAt;
    int64_t mAt = 0;
};

lineup::AnalysisOptions Stereo() {
    lineup::AnalysisOptions options;
    options.expectedNames = {"L", "R"};
    return options;
}

// The findings of the fake `source`'s sound, from its start.
template <class Source>
verify::SoundFindings Check(Source& source, const lineup::AnalysisOptions& options,
                            std::optional<double> frameSamples = std::nullopt) {
    source.Rewind();
    const verify::SoundSource sound{source.Format(),
                                    [&](std::span<float> block) { return source.Read(block); },
                                    [&] { source.Rewind(); }};
    return verify::CheckSound(sound, options, frameSamples);
}

template <class Source>
lineup::LineupReport AnalyseOnCores(Source& source, const lineup::AnalysisOptions& options) {
    return Check(source, options).lineup;
}

template <class Source>
lineup::LineupReport AnalyseOnOneThread(Source& source, const lineup::AnalysisOptions& options) {
    setenv("BARSANDTONE_VERIFY_ONE_THREAD", "1", 1);
    lineup::LineupReport report = AnalyseOnCores(source, options);
    unsetenv("BARSANDTONE_VERIFY_ONE_THREAD");
    return report;
}

template <class Source>
std::string OnOneThread(Source& source, const lineup::AnalysisOptions& options) {
    return app::VerifyReportJson(AnalyseOnOneThread(source, options), "sine.wav", {});
}

struct Length {
    const char* name;
    int64_t frames;
};

// Shorter than one block of the ring, a few blocks, past the survey's half
// minute (so the survey pass is left half read), and an empty file.
constexpr Length kLengths[] = {
    {"UnderABlock", 5000},
    {"AFewBlocks", 100000},
    {"PastTheSurvey", 48000 * 40 + 123},
    {"Empty", 0},
};

class SoundCheck : public testing::TestWithParam<Length> {};

TEST_P(SoundCheck, ReportsWhatOneThreadReports) {
    SineSource source({48000.0, 2}, GetParam().frames);
    const lineup::LineupReport threaded = AnalyseOnCores(source, Stereo());
    EXPECT_EQ(threaded.frameCount, GetParam().frames);
    EXPECT_EQ(app::VerifyReportJson(threaded, "sine.wav", {}), OnOneThread(source, Stereo()));
    if (GetParam().frames >= 48000) {
        // A 1 kHz sine in both channels of a stereo pair reads its peak level
        // in LUFS (EBU Tech 3341, case 1): 20 log10(0.125) = -18.06.
        ASSERT_TRUE(threaded.loudnessLufs);
        EXPECT_NEAR(*threaded.loudnessLufs, -18.06, 0.1);
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, SoundCheck, testing::ValuesIn(kLengths),
                         [](const testing::TestParamInfo<Length>& info) {
                             return std::string(info.param.name);
                         });

// Noise whose level steps every 1.7 s through loud, quiet and silent, over a
// DC offset: changes that fall on either side of the meters' segment
// boundaries (every 3 s) and inside their run-ups.
class SteppedNoise final {
  public:
    explicit SteppedNoise(int64_t frames) : mFrames(frames) {}

    StreamFormat Format() const { return {48000.0, 2}; }
    std::size_t Read(std::span<float> interleaved) {
        constexpr double kLevels[] = {0.5, 0.02, 0.0, 0.3, 0.001, 0.1};
        const int64_t end = std::min(
            mAt + static_cast<int64_t>(std::min<std::size_t>(interleaved.size() / 2, 3000)),
            mFrames);
        for (int64_t n = mAt; n < end; ++n) {
            const double level = kLevels[(n / 81600) % std::size(kLevels)];
            mNoise = mNoise * 1664525u + 1013904223u;
            const double x = level * (mNoise / 2147483648.0 - 1.0);
            interleaved[static_cast<std::size_t>(n - mAt) * 2] = static_cast<float>(x + 0.25);
            interleaved[static_cast<std::size_t>(n - mAt) * 2 + 1] = static_cast<float>(-x);
        }
        const auto read = static_cast<std::size_t>(end - mAt);
        mAt = end;
        return read;
    }
    void Rewind() {
        mAt = 0;
        mNoise = 1;
    }

  private:
    int64_t mFrames;
    int64_t mAt = 0;
    uint32_t mNoise = 1;
};

TEST(SoundCheckLoudness, MetersOnThreadsMeasureWhatOneMeterMeasures) {
    // Past the survey, and ending inside a segment.
    SteppedNoise source(48000 * 47 + 4321);
    const lineup::LineupReport threaded = AnalyseOnCores(source, Stereo());
    const lineup::LineupReport one = AnalyseOnOneThread(source, Stereo());
    ASSERT_TRUE(one.loudnessLufs);
    ASSERT_TRUE(threaded.loudnessLufs);
    // Only the order of the sums differs.
    EXPECT_NEAR(*threaded.loudnessLufs, *one.loudnessLufs, 1e-6);
    EXPECT_EQ(app::VerifyReportJson(threaded, "noise.wav", {}),
              app::VerifyReportJson(one, "noise.wav", {}));
}

TEST(SoundCheckFailures, TheReadersFailureReachesTheCaller) {
    for (const int64_t failAt : {int64_t{0}, int64_t{70000}, int64_t{48000 * 35}}) {
        SineSource source({48000.0, 2}, 48000 * 40, failAt);
        EXPECT_THROW(
            {
                try {
                    AnalyseOnCores(source, Stereo());
                } catch (const std::runtime_error& e) {
                    EXPECT_STREQ(e.what(), "the disk went away");
                    throw;
                }
            },
            std::runtime_error)
            << failAt;
    }
}

TEST(SoundCheckFailures, AFormatRefusedBeforeAnyReadEndsTheThreads) {
    // The reader and the meters take the first blocks before the refusal.
    for (const double rate : {100.0, 0.0, -48000.0}) {
        SineSource source({rate, 2}, 1000);
        EXPECT_THROW(AnalyseOnCores(source, Stereo()), lineup::UnsupportedRecording) << rate;
    }
}

// The whole sound is read once, on threads or not: the survey's first half
// minute is held for the measurement, not read again. Only a survey that
// needs more than the analysis may hold has the file read a second time, and
// the report is the same.
TEST(SoundCheckReading, ReadsTheFileOnceUnlessTheSurveyOutgrowsWhatIsHeld) {
    const int64_t frames = 48000 * 40 + 123;
    for (const bool oneThread : {false, true}) {
        if (oneThread) setenv("BARSANDTONE_VERIFY_ONE_THREAD", "1", 1);
        SineSource source({48000.0, 2}, frames);
        const std::string held = app::VerifyReportJson(Check(source, Stereo()).lineup, "s", {});
        EXPECT_EQ(source.framesRead, frames) << oneThread;
        // 30 s of stereo floats are 11.5 MB: 12 MiB holds them, 10 MiB too
        // little of them.
        lineup::AnalysisOptions enough = Stereo();
        enough.mostHeldBytes = 12 << 20;
        source.framesRead = 0;
        EXPECT_EQ(app::VerifyReportJson(Check(source, enough).lineup, "s", {}), held);
        EXPECT_EQ(source.framesRead, frames) << oneThread;
        lineup::AnalysisOptions small = Stereo();
        small.mostHeldBytes = 10 << 20;
        source.framesRead = 0;
        const std::string again = app::VerifyReportJson(Check(source, small).lineup, "s", {});
        EXPECT_EQ(source.framesRead, 2 * frames) << oneThread;
        EXPECT_EQ(again, held) << oneThread;
        unsetenv("BARSANDTONE_VERIFY_ONE_THREAD");
    }
}

// Quiet with one-frame tone bursts (1920 samples at 25 fps) where given,
// each loud from its first sample.
class BurstSource final {
  public:
    BurstSource(int64_t frames, std::vector<int64_t> starts)
        : mFrames(frames), mStarts(std::move(starts)) {}

    StreamFormat Format() const { return {48000.0, 2}; }
    std::size_t Read(std::span<float> interleaved) {
        const int64_t end = std::min(mAt + static_cast<int64_t>(interleaved.size() / 2), mFrames);
        for (int64_t n = mAt; n < end; ++n) {
            float x = 0.0f;
            for (const int64_t start : mStarts) {
                if (n >= start && n < start + 1920)
                    x = static_cast<float>(0.5 *
                                           std::cos(2.0 * std::numbers::pi * 1000.0 *
                                                    static_cast<double>(n - start) / 48000.0));
            }
            interleaved[static_cast<std::size_t>(n - mAt) * 2] = x;
            interleaved[static_cast<std::size_t>(n - mAt) * 2 + 1] = x;
        }
        const auto read = static_cast<std::size_t>(end - mAt);
        mAt = end;
        framesRead += static_cast<int64_t>(read);
        return read;
    }
    void Rewind() { mAt = 0; }

    int64_t framesRead = 0;

  private:
    int64_t mFrames;
    std::vector<int64_t> mStarts;
    int64_t mAt = 0;
};

// The sync check takes its bursts from the one reading: none of its own.
TEST(SoundCheckReading, FindsTheSyncBurstsInTheSameReading) {
    BurstSource source(48000 * 5, {48000, 150000});
    const verify::SoundFindings found = Check(source, Stereo(), 1920.0);
    EXPECT_EQ(found.bursts, (std::vector<int64_t>{48000, 150000}));
    EXPECT_EQ(source.framesRead, 48000 * 5);
    EXPECT_TRUE(Check(source, Stereo()).bursts.empty()) << "no picture, no bursts looked for";
}

// Every block reaches every taker, in order, and a taker's failure stops
// the reading without a hang.
TEST(SoundReading, HandsEveryBlockToEveryTakerInOrder) {
    for (const bool oneThread : {false, true}) {
        int64_t produced = 0;
        const verify::BlockReader read = [&](std::span<float> block) {
            const std::size_t frames = std::min<std::size_t>(block.size(), 1000000 - produced);
            for (std::size_t i = 0; i < frames; ++i)
                block[i] = static_cast<float>(produced++ % 4096);
            return frames;
        };
        std::vector<int64_t> seen(3, 0);
        std::vector<bool> ordered(3, true);
        std::vector<verify::BlockTaker> takers;
        for (std::size_t t = 0; t < 3; ++t) {
            takers.emplace_back([&, t](std::span<const float> block) {
                for (const float x : block) {
                    if (x != static_cast<float>(seen[t] % 4096)) ordered[t] = false;
                    ++seen[t];
                }
            });
        }
        verify::ReadOnce(read, 1, takers, oneThread, 3);
        for (std::size_t t = 0; t < 3; ++t) {
            EXPECT_EQ(seen[t], 1000000) << t;
            EXPECT_TRUE(ordered[t]) << t;
        }
    }
}

TEST(SoundReading, ATakersFailureReachesTheCaller) {
    for (const bool oneThread : {false, true}) {
        int64_t produced = 0;
        const verify::BlockReader endless = [&](std::span<float> block) {
            std::fill(block.begin(), block.end(), 0.0f);
            produced += static_cast<int64_t>(block.size());
            return block.size();
        };
        int blocks = 0;
        const verify::BlockTaker patient = [](std::span<const float>) {};
        const verify::BlockTaker failing = [&](std::span<const float>) {
            if (++blocks == 5) throw std::runtime_error("the meter broke");
        };
        const verify::BlockTaker takers[] = {patient, failing};
        EXPECT_THROW(verify::ReadOnce(endless, 2, takers, oneThread), std::runtime_error);
        EXPECT_GE(blocks, 5);
    }
}

}  // namespace
