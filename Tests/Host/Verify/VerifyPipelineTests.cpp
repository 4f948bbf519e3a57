// verify's reader, analysis and loudness on threads of their own: the same
// report as on one thread, and a reader's failure reaches the caller. Run
// under ThreadSanitizer by the tsan preset.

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
#include "Verify/VerifyPipeline.h"

namespace {

using namespace barsandtone;

// A 1 kHz sine of peak amplitude 0.125 on every channel, `frames` long;
// raises at its `failAt`-th frame when asked to, in every pass that gets there.
class SineSource final : public lineup::ISampleSource {
  public:
    SineSource(StreamFormat format, int64_t frames, int64_t failAt = -1)
        : mFormat(format), mFrames(frames), mFailAt(failAt) {}

    StreamFormat Format() const override { return mFormat; }
    std::size_t Read(std::span<float> interleaved) override {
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
        return read;
    }
    void Rewind() override { mAt = 0; }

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

std::string OnOneThread(lineup::ISampleSource& source, const lineup::AnalysisOptions& options) {
    setenv("BARSANDTONE_VERIFY_ONE_THREAD", "1", 1);
    const lineup::LineupReport report = verify::AnalyseOnCores(source, options);
    unsetenv("BARSANDTONE_VERIFY_ONE_THREAD");
    return app::VerifyReportJson(report, "sine.wav", {});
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

class VerifyPipeline : public testing::TestWithParam<Length> {};

TEST_P(VerifyPipeline, ReportsWhatOneThreadReports) {
    SineSource source({48000.0, 2}, GetParam().frames);
    const lineup::LineupReport threaded = verify::AnalyseOnCores(source, Stereo());
    EXPECT_EQ(threaded.frameCount, GetParam().frames);
    EXPECT_EQ(app::VerifyReportJson(threaded, "sine.wav", {}), OnOneThread(source, Stereo()));
    if (GetParam().frames >= 48000) {
        // A 1 kHz sine in both channels of a stereo pair reads its peak level
        // in LUFS (EBU Tech 3341, case 1): 20 log10(0.125) = -18.06.
        ASSERT_TRUE(threaded.loudnessLufs);
        EXPECT_NEAR(*threaded.loudnessLufs, -18.06, 0.1);
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, VerifyPipeline, testing::ValuesIn(kLengths),
                         [](const testing::TestParamInfo<Length>& info) {
                             return std::string(info.param.name);
                         });

// Noise whose level steps every 1.7 s through loud, quiet and silent, over a
// DC offset: changes that fall on either side of the meters' segment
// boundaries (every 3 s) and inside their run-ups.
class SteppedNoise final : public lineup::ISampleSource {
  public:
    explicit SteppedNoise(int64_t frames) : mFrames(frames) {}

    StreamFormat Format() const override { return {48000.0, 2}; }
    std::size_t Read(std::span<float> interleaved) override {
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
    void Rewind() override {
        mAt = 0;
        mNoise = 1;
    }

  private:
    int64_t mFrames;
    int64_t mAt = 0;
    uint32_t mNoise = 1;
};

TEST(VerifyPipelineLoudness, MetersOnThreadsMeasureWhatOneMeterMeasures) {
    // Past the survey, and ending inside a segment.
    SteppedNoise source(48000 * 47 + 4321);
    const lineup::LineupReport threaded = verify::AnalyseOnCores(source, Stereo());
    setenv("BARSANDTONE_VERIFY_ONE_THREAD", "1", 1);
    const lineup::LineupReport one = verify::AnalyseOnCores(source, Stereo());
    unsetenv("BARSANDTONE_VERIFY_ONE_THREAD");
    ASSERT_TRUE(one.loudnessLufs);
    ASSERT_TRUE(threaded.loudnessLufs);
    // Only the order of the sums differs.
    EXPECT_NEAR(*threaded.loudnessLufs, *one.loudnessLufs, 1e-6);
    EXPECT_EQ(app::VerifyReportJson(threaded, "noise.wav", {}),
              app::VerifyReportJson(one, "noise.wav", {}));
}

TEST(VerifyPipelineFailures, TheReadersFailureReachesTheCaller) {
    for (const int64_t failAt : {int64_t{0}, int64_t{70000}, int64_t{48000 * 35}}) {
        SineSource source({48000.0, 2}, 48000 * 40, failAt);
        EXPECT_THROW(
            {
                try {
                    verify::AnalyseOnCores(source, Stereo());
                } catch (const std::runtime_error& e) {
                    EXPECT_STREQ(e.what(), "the disk went away");
                    throw;
                }
            },
            std::runtime_error)
            << failAt;
    }
}

TEST(VerifyPipelineFailures, AFormatRefusedBeforeAnyReadEndsTheThreads) {
    // The reader and the meters take the first blocks before the refusal.
    for (const double rate : {100.0, 0.0, -48000.0}) {
        SineSource source({rate, 2}, 1000);
        EXPECT_THROW(verify::AnalyseOnCores(source, Stereo()), lineup::UnsupportedRecording)
            << rate;
    }
}

}  // namespace
