// Recordings of BLITS with faults drawn at random, each on a channel of its
// own: the report names exactly those faults, on those channels.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Lineup/Sound/LineupAnalysis.h"
#include "SyntheticRecording.h"

namespace {

using barsandtone::lineup::ProblemKind;
using lineuptests::Burst;
using lineuptests::Synthetic;

// Samples are interleaved in frames of six, so channel c of frame i sits at i * 6 + c. The indices
// follow the expected names: 0 is L, 3 the LFE, 4 and 5 Ls and Rs.
constexpr int kChannels = 6;
constexpr double kRate = 48000.0;

// Swap uses up two channels and adds two expected problems, Programme uses no channel and adds
// none, and the others take one of each.
enum class Fault { Swap, Invert, Gain, Delay, Mute, Programme };

using Expected = std::multiset<std::pair<ProblemKind, std::vector<int>>>;

struct Trial {
    std::vector<float> samples;
    double seconds;
    // A multiset, so the order in which problems are found does not matter but a problem reported
    // twice does.
    Expected expected;
    std::string what;
};

// Applies the drawn faults in shuffled order and notes beside each what the report must say. Every
// channel fault takes channels no other fault has, so no two effects mix on one channel.
Trial Draw(std::mt19937& random) {
    const double seconds = 28.0;
    Trial trial{lineuptests::Render(lineuptests::Blits(seconds)), seconds, {}, ""};
    std::vector<float>& x = trial.samples;
    // Counted before any programme is appended, so a fault applied after it still changes the
    // line-up alone.
    const auto frames = x.size() / kChannels;
    // Channels still free for a fault, L (the reference) and the LFE kept clear.
    std::vector<int> free = {1, 2, 4, 5};
    std::shuffle(free.begin(), free.end(), random);
    // Must not be called with nothing free; the conditions below check that first.
    auto take = [&] {
        const int c = free.back();
        free.pop_back();
        return c;
    };
    std::vector<Fault> faults = {Fault::Swap,  Fault::Invert, Fault::Gain,
                                 Fault::Delay, Fault::Mute,   Fault::Programme};
    std::shuffle(faults.begin(), faults.end(), random);
    // One to three different kinds. Four free channels are always enough: a swap and two
    // single-channel faults use 2 + 1 + 1.
    faults.resize(std::uniform_int_distribution<std::size_t>(1, 3)(random));
    for (const Fault fault : faults) {
        if (fault == Fault::Swap && free.size() >= 2) {
            const int a = take(), b = take();
            for (std::size_t i = 0; i < frames; ++i)
                std::swap(x[i * kChannels + a], x[i * kChannels + b]);
            // Each swapped channel is a problem of its own, not one problem naming both.
            trial.expected.insert({ProblemKind::kRouting, {a}});
            trial.expected.insert({ProblemKind::kRouting, {b}});
            trial.what += " swap " + std::to_string(a) + "," + std::to_string(b);
        } else if (fault == Fault::Invert && !free.empty()) {
            const int c = take();
            for (std::size_t i = 0; i < frames; ++i) x[i * kChannels + c] = -x[i * kChannels + c];
            trial.expected.insert({ProblemKind::kInverted, {c}});
            trial.what += " invert " + std::to_string(c);
        } else if (fault == Fault::Gain && !free.empty()) {
            const int c = take();
            for (std::size_t i = 0; i < frames; ++i) x[i * kChannels + c] *= 0.5f;  // -6.02 dB
            trial.expected.insert({ProblemKind::kLevel, {c}});
            trial.what += " gain " + std::to_string(c);
        } else if (fault == Fault::Delay && !free.empty()) {
            const int c = take();
            const auto delay = std::uniform_int_distribution<std::size_t>(2, 9)(random);
            // Runs backwards so that each sample is read before it is overwritten. With a delay of
            // 3, sample 10 takes sample 7, and sample 3 finally takes sample 0; going forwards
            // would repeat the first three throughout.
            for (std::size_t i = frames - 1; i >= delay; --i)
                x[i * kChannels + c] = x[(i - delay) * kChannels + c];
            for (std::size_t i = 0; i < delay; ++i) x[i * kChannels + c] = 0.0f;
            trial.expected.insert({ProblemKind::kDelay, {c}});
            trial.what += " delay " + std::to_string(c) + " by " + std::to_string(delay);
        } else if (fault == Fault::Mute && !free.empty()) {
            // Half a second of the 2 kHz part of the second cycle.
            const int c = take();
            // From 24.4 s to 24.9 s, inside the 28 s line-up.
            const auto from = static_cast<std::size_t>((13.4 + 11.0) * kRate);
            for (std::size_t i = from; i < from + 24000; ++i) x[i * kChannels + c] = 0.0f;
            trial.expected.insert({ProblemKind::kDropout, {c}});
            trial.what += " mute " + std::to_string(c);
        } else if (fault == Fault::Programme) {
            // Ten seconds of noise after the line-up: outside its section, no fault.
            std::vector<float> noise(static_cast<std::size_t>(10.0 * kRate) * kChannels);
            // Seeding from the same generator keeps the noise repeatable with the trial.
            lineuptests::AddNoise(noise, 0.3, static_cast<unsigned>(random()));
            // This may move the storage, but x refers to the vector itself, so later faults can go
            // on using it.
            x.insert(x.end(), noise.begin(), noise.end());
            trial.seconds += 10.0;
            trial.what += " programme";
        }
    }
    return trial;
}

TEST(RandomFaults, TheReportNamesExactlyTheFaultsMade) {
    // A fixed seed repeats the same trials on each run with one standard library; shuffles and
    // distributions may draw differently in another.
    std::mt19937 random(2024);
    for (int n = 0; n < 12; ++n) {
        const Trial trial = Draw(random);
        Synthetic format = lineuptests::Blits(trial.seconds);
        lineuptests::MemoryRecording recording(kRate, kChannels, trial.samples);
        barsandtone::lineup::AnalysisOptions options;
        options.expectedNames = {"L", "R", "C", "LFE", "Ls", "Rs"};
        const barsandtone::lineup::LineupReport report =
            lineuptests::AnalyseLineup(recording, options);
        // Compared whole, so a missed, extra or misplaced problem fails the trial.
        Expected seen;
        std::string details;
        for (const auto& problem : report.problems) {
            seen.insert({problem.kind, problem.channels});
            details += "\n  " + problem.detail;
        }
        EXPECT_EQ(report.sequence, barsandtone::lineup::SequenceId::kBlits) << trial.what;
        EXPECT_EQ(seen, trial.expected) << "faults:" << trial.what << details;
        // Asserted because the section is dereferenced next.
        ASSERT_TRUE(report.section) << trial.what;
        // Sample 1344000, whether or not ten seconds of noise follow.
        EXPECT_NEAR(static_cast<double>(report.section->endSample), 28.0 * kRate, 1.0)
            << trial.what;
    }
}

}  // namespace

namespace {

// An LFE as a codec returns it: its burst, none of the 2 kHz, and noise 40 dB
// down where it should be silent. It still carries the LFE.
TEST(BlurredSilences, AChannelDominatedByAMissingChannelsToneCarriesIt) {
    Synthetic s = lineuptests::Blits(28.0);
    std::erase_if(s.bursts, [](const Burst& b) { return b.channel == 3 && b.hz == 2000.0; });
    std::vector<float> samples = lineuptests::Render(s);
    std::vector<float> noise(samples.size() / kChannels);
    // Values spread evenly over ±a have an RMS of a/sqrt(3), so the factor brings such noise to
    // 0.01, 40 dB below 1.0.
    lineuptests::AddNoise(noise, 0.01 * std::sqrt(3.0));
    for (std::size_t i = 0; i < noise.size(); ++i) samples[i * kChannels + 3] += noise[i];
    lineuptests::MemoryRecording recording(kRate, kChannels, samples);
    barsandtone::lineup::AnalysisOptions options;
    options.expectedNames = {"L", "R", "C", "LFE", "Ls", "Rs"};
    const barsandtone::lineup::LineupReport report = lineuptests::AnalyseLineup(recording, options);
    EXPECT_EQ(report.sequence, barsandtone::lineup::SequenceId::kBlits);
    EXPECT_EQ(report.channels[3].carries, "LFE");
    // Other kinds of problem may be reported here; only a missing channel would contradict the LFE
    // being found.
    for (const auto& problem : report.problems)
        EXPECT_NE(problem.kind, ProblemKind::kMissing) << problem.detail;
}

}  // namespace
