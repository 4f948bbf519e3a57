// The line-up analysis on recordings made here from the published
// descriptions: what it recognises, where it places the cycle, what it
// measures, and what it makes of recordings that carry no line-up at all.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Lineup/Sound/LineupAnalysis.h"
#include "SyntheticRecording.h"

namespace {

using barsandtone::lineup::AnalysisOptions;
using barsandtone::lineup::LineupReport;
using barsandtone::lineup::Polarity;
using barsandtone::lineup::ProblemKind;
using barsandtone::lineup::SequenceId;
using lineuptests::AnalyseLineup;
using lineuptests::Burst;
using lineuptests::MemoryRecording;
using lineuptests::Render;
using lineuptests::Synthetic;

// An amplitude of 0.125 is -18.06 dBFS, a little under the nominal -18, so a clean recording at
// this amplitude has a level error of about -0.06 dB and not 0.
const double kModuleLevelDb = 20.0 * std::log10(0.125);

// Only the rate and the channel count are read from s; the sound comes from samples alone. A test
// can therefore alter the samples or give them a different rate without rendering again. The
// samples are taken by value, so the caller's own vector stays as it was.
LineupReport Analyse(const Synthetic& s, std::vector<float> samples, AnalysisOptions options = {},
                     std::size_t blockFrames = 4096) {
    MemoryRecording recording(s.sampleRate, s.channels, std::move(samples), blockFrames);
    return AnalyseLineup(recording, options);
}

LineupReport Analyse(const Synthetic& s, AnalysisOptions options = {}) {
    return Analyse(s, Render(s), std::move(options));
}

// The fields are set by position, so this depends on the order in which AnalysisOptions declares
// them.
AnalysisOptions Stereo() {
    return {{"L", "R"}, std::nullopt, 0.5};
}

// Keeps the order and the repeats of the report's problems. Comparing the whole list makes a test
// fail on an unexpected extra problem as well as on a missing one.
std::vector<ProblemKind> Kinds(const LineupReport& report) {
    std::vector<ProblemKind> kinds;
    for (const auto& problem : report.problems) kinds.push_back(problem.kind);
    return kinds;
}

// GLITS as its description gives it: L breaks once for 250 ms, then, from
// 250 ms later, R twice for 250 ms, 250 ms apart; 1 kHz at -18 dBFS.
Synthetic Glits(double seconds) {
    // This is 0.12589, exactly -18 dBFS, unlike the 0.125 used elsewhere, so tests on this signal
    // expect -18.0 and not -18.06.
    const double a = std::pow(10.0, -18.0 / 20.0);
    // Each burst gives channel, start, end, frequency and amplitude, with times in seconds within
    // the 4 s cycle. The breaks are the spaces between bursts: L is silent from 0 to 0.25, R from
    // 0.5 to 0.75 and from 1.0 to 1.25.
    return {48000.0,
            2,
            4.0,
            seconds,
            0.0,
            {{0, 0.25, 4.0, 1000.0, a},
             {1, 0.0, 0.5, 1000.0, a},
             {1, 0.75, 1.0, 1000.0, a},
             {1, 1.25, 4.0, 1000.0, a}}};
}

TEST(LineupAnalysis, CleanEbuStereoPassesWithExactLevelFrequencyAndCycle) {
    // Seven seconds hold two whole cycles of 3 s and part of a third, so the cycle's length can be
    // measured and not just assumed.
    const LineupReport report = Analyse(lineuptests::EbuStereo(1000.0, 7.0), Stereo());
    EXPECT_EQ(report.sequence, SequenceId::kEbuStereo1000);
    EXPECT_GT(report.confidence, 0.95);
    EXPECT_TRUE(report.Passed()) << (report.problems.empty() ? "" : report.problems[0].detail);
    ASSERT_TRUE(report.cycleStartSample);
    EXPECT_NEAR(static_cast<double>(*report.cycleStartSample), 0.0, 1.0);
    ASSERT_TRUE(report.cycleSeconds);
    EXPECT_NEAR(*report.cycleSeconds, 3.0, 1e-5);
    ASSERT_EQ(report.channels.size(), 2u);
    for (const auto& channel : report.channels) {
        EXPECT_EQ(channel.carries, channel.expected);
        EXPECT_NEAR(*channel.levelDbfs, kModuleLevelDb, 0.01);
        EXPECT_NEAR(*channel.levelErrorDb, kModuleLevelDb + 18.0, 0.01);
        EXPECT_NEAR(*channel.frequencyHz, 1000.0, 0.01);
    }
    // L breaks, so its edges tell polarity and delay; R never does: a phase.
    EXPECT_EQ(report.channels[0].polarity, Polarity::kNormal);
    EXPECT_NEAR(*report.channels[0].delaySamples, 0.0, 0.1);
    EXPECT_FALSE(report.channels[1].polarity);
    EXPECT_FALSE(report.channels[1].delaySamples);
    EXPECT_NEAR(*report.channels[1].phaseDegrees, 0.0, 1.0);
    ASSERT_TRUE(report.loudnessLufs);
}

TEST(LineupAnalysis, TheBlockSizeOfTheReaderChangesNothing) {
    const Synthetic s = lineuptests::EbuStereo(400.0, 6.5);
    // The first reading has a block size larger than the 312000 frames of the recording. The
    // second uses 37, which does not divide the 120 samples of a 400 Hz period, so block edges
    // fall at changing places in the tone.
    const LineupReport whole = Analyse(s, Render(s), Stereo(), 1 << 30);
    const LineupReport pieces = Analyse(s, Render(s), Stereo(), 37);
    EXPECT_EQ(whole.sequence, SequenceId::kEbuStereo400);
    EXPECT_EQ(pieces.sequence, whole.sequence);
    EXPECT_EQ(pieces.cycleStartSample, whole.cycleStartSample);
    for (int c = 0; c < 2; ++c) {
        EXPECT_NEAR(*pieces.channels[c].levelDbfs, *whole.channels[c].levelDbfs, 1e-6);
        EXPECT_NEAR(*pieces.channels[c].frequencyHz, *whole.channels[c].frequencyHz, 1e-6);
    }
}

TEST(LineupAnalysis, ARecordingThatStartsMidCycleFindsItsFirstWholeCycle) {
    Synthetic s = lineuptests::EbuStereo(1000.0, 8.0);
    // The recording begins 1.234 s into a cycle, so the next one starts 3 - 1.234 = 1.766 s in, at
    // sample 84768. The rest of the broken first cycle must not be taken for the start.
    s.startSeconds = 1.234;
    const LineupReport report = Analyse(s, Stereo());
    EXPECT_EQ(report.sequence, SequenceId::kEbuStereo1000);
    ASSERT_TRUE(report.cycleStartSample);
    EXPECT_NEAR(static_cast<double>(*report.cycleStartSample), (3.0 - 1.234) * 48000.0, 1.0);
    EXPECT_TRUE(report.Passed());
}

TEST(LineupAnalysis, GlitsIsRecognisedAndPlacedFromTheBreakOnL) {
    Synthetic s = Glits(9.0);
    s.startSeconds = 0.5;  // the cycle begins 3.5 s in
    const LineupReport report = Analyse(s, Stereo());
    EXPECT_EQ(report.sequence, SequenceId::kGlits);
    EXPECT_TRUE(report.Passed()) << (report.problems.empty() ? "" : report.problems[0].detail);
    ASSERT_TRUE(report.cycleStartSample);
    EXPECT_NEAR(static_cast<double>(*report.cycleStartSample), 3.5 * 48000.0, 1.0);
    EXPECT_NEAR(*report.channels[0].levelDbfs, -18.0, 0.01);
    EXPECT_NEAR(*report.channels[1].frequencyHz, 1000.0, 0.01);
}

TEST(LineupAnalysis, SwappedAndInvertedChannelsAreReportedAsSuch) {
    Synthetic s = lineuptests::EbuStereo(1000.0, 7.0);
    std::vector<float> samples = Render(s);
    // i walks over stereo pairs, with the left sample at i and the right at i + 1. The sign is
    // changed after the swap, so it is the old right that ends up inverted.
    for (std::size_t i = 0; i < samples.size(); i += 2) {
        std::swap(samples[i], samples[i + 1]);
        samples[i] = -samples[i];  // the new left: the old right, inverted
    }
    const LineupReport report = Analyse(s, samples, Stereo());
    // The sequence is still recognised with its channels in the wrong places; the misplacement
    // shows in what each channel carries and in the two routing problems.
    EXPECT_EQ(report.sequence, SequenceId::kEbuStereo1000);
    EXPECT_EQ(report.channels[0].carries, "R");
    EXPECT_EQ(report.channels[1].carries, "L");
    // The reference is the channel that carries L, upright by its phase; R
    // never breaks, so its inversion is a phase of 180 degrees.
    EXPECT_EQ(report.channels[1].polarity, Polarity::kNormal);
    EXPECT_FALSE(report.channels[0].polarity);
    EXPECT_NEAR(std::fabs(*report.channels[0].phaseDegrees), 180.0, 1.0);
    EXPECT_EQ(Kinds(report),
              (std::vector{ProblemKind::kRouting, ProblemKind::kRouting, ProblemKind::kPhase}));
    EXPECT_FALSE(report.Passed());
}

// Delays one channel of an interleaved stereo recording by whole samples.
void Delay(std::vector<float>& samples, std::size_t channel, std::size_t delay) {
    // Runs from the end backwards so that each sample is read before it is overwritten; running
    // forwards would repeat the first few samples through the whole channel. The length stays the
    // same, so the last `delay` samples are lost. The index is unsigned, so delay must be at least
    // 1 for the loop to end, and the recording must not be empty.
    for (std::size_t i = samples.size() / 2 - 1; i >= delay; --i)
        samples[2 * i + channel] = samples[2 * (i - delay) + channel];
    // The places freed at the start are silenced, as they still hold samples that have also been
    // moved later.
    for (std::size_t i = 0; i < delay; ++i) samples[2 * i + channel] = 0.0f;
}

// GLITS breaks both channels: R's edges measure its delay, from one sample on.
TEST(LineupAnalysis, ADelayedChannelThatBreaksIsMeasuredToATenthOfASample) {
    const Synthetic s = Glits(9.0);
    const std::vector<float> clean = Render(s);
    for (const std::size_t delay : {1u, 7u}) {
        SCOPED_TRACE(delay);
        // Each round starts from a fresh copy of the clean recording, so the delays of 1 and 7
        // samples do not add up.
        std::vector<float> samples = clean;
        Delay(samples, 1, delay);
        const LineupReport report = Analyse(s, samples, Stereo());
        ASSERT_TRUE(report.channels[1].delaySamples);
        EXPECT_NEAR(*report.channels[1].delaySamples, static_cast<double>(delay), 0.1);
        EXPECT_EQ(report.channels[1].polarity, Polarity::kNormal);
        // A delay is the sole problem in both rounds, so even a single sample late is reported.
        EXPECT_EQ(Kinds(report), std::vector{ProblemKind::kDelay});
    }
}

// R of EBU stereo never breaks: against L only its phase is known, never
// called an inversion. Expected: -360 degrees times the delay over the period.
TEST(LineupAnalysis, ADelayedChannelWithNoBreakIsAPhase) {
    // Against a 48 sample period the expected phases are -7.5, -52.5, -90, -105, 180, 135 and 7.5
    // degrees. Only the first and the last lie within 10 degrees and give no problem. The 24
    // sample delay looks just like an inversion, yet must still be reported as a phase.
    for (const std::size_t delay : {1u, 7u, 12u, 14u, 24u, 30u, 47u}) {
        Synthetic s = lineuptests::EbuStereo(1000.0, 7.0);
        std::vector<float> samples = Render(s);
        Delay(samples, 1, delay);
        const LineupReport report = Analyse(s, samples, Stereo());
        const double period = 48.0;
        double expected = std::remainder(-360.0 * static_cast<double>(delay) / period, 360.0);
        // Brings the phase into the range above -180 and up to 180. For a delay of 24 samples
        // remainder gives -180, which becomes 180; for 30 samples it has already turned -225 into
        // 135.
        if (expected <= -180.0) expected += 360.0;
        ASSERT_TRUE(report.channels[1].phaseDegrees) << delay;
        // The difference is wrapped too, so that 179.5 and -179.5 degrees count as 1 degree apart
        // and not 359.
        EXPECT_NEAR(std::remainder(*report.channels[1].phaseDegrees - expected, 360.0), 0.0, 1.0)
            << delay;
        EXPECT_FALSE(report.channels[1].polarity) << delay;
        EXPECT_FALSE(report.channels[1].delaySamples) << delay;
        // Within 10 degrees a phase is no problem.
        EXPECT_EQ(Kinds(report), std::fabs(expected) > 10.0 ? std::vector{ProblemKind::kPhase}
                                                            : std::vector<ProblemKind>{})
            << delay;
    }
}

TEST(LineupAnalysis, NoiseAndAGainChangeKeepTheMeasuresClose) {
    Synthetic s = lineuptests::EbuStereo(1000.0, 7.0);
    std::vector<float> samples = Render(s);
    for (float& x : samples) x *= 2.0f;                      // +6.02 dB
    lineuptests::AddNoise(samples, 0.001 * std::sqrt(3.0));  // -60 dBFS RMS
    AnalysisOptions options = Stereo();
    // Doubling 0.125 gives 0.25, or -12.04 dBFS, which is 5.96 dB above the nominal level. The
    // tolerance is widened beyond that so that the recording can still pass.
    options.levelToleranceDb = 7.0;
    const LineupReport report = Analyse(s, samples, options);
    EXPECT_EQ(report.sequence, SequenceId::kEbuStereo1000);
    EXPECT_TRUE(report.Passed()) << (report.problems.empty() ? "" : report.problems[0].detail);
    // 0.25 against the nominal -18 dBFS.
    EXPECT_NEAR(*report.channels[0].levelErrorDb, 5.96, 0.02);
    EXPECT_NEAR(*report.channels[1].frequencyHz, 1000.0, 0.01);
    EXPECT_NEAR(static_cast<double>(*report.cycleStartSample), 0.0, 2.0);
}

TEST(LineupAnalysis, AFileAtTheWrongRateShowsInFrequencyAndTiming) {
    // Rendered at 48 kHz, labelled 44.1 kHz: everything 8 % slow.
    const Synthetic s = lineuptests::EbuStereo(1000.0, 9.0);
    // Only the label changes; the samples are still rendered from s at 48 kHz. The tone then reads
    // 1000 * 44100 / 48000 = 918.75 Hz and the 3 s cycle lasts about 3.265 s.
    Synthetic labelled = s;
    labelled.sampleRate = 44100.0;
    const LineupReport report = Analyse(labelled, Render(s), Stereo());
    EXPECT_EQ(report.sequence, SequenceId::kEbuStereo1000);
    EXPECT_NEAR(*report.channels[0].frequencyHz, 918.75, 0.01);
    ASSERT_TRUE(report.cycleSeconds);
    EXPECT_NEAR(*report.cycleSeconds, 3.0 * 48000.0 / 44100.0, 1e-4);
    // Each of the two channels has a frequency problem, while the timing is reported once for the
    // recording. The sequence itself is still recognised in spite of the 8 % error.
    EXPECT_EQ(Kinds(report), (std::vector{ProblemKind::kFrequency, ProblemKind::kFrequency,
                                          ProblemKind::kTiming}));
}

TEST(LineupAnalysis, ASteadyToneHoldsItsChannelsAgainstEachOther) {
    Synthetic s{48000.0,
                3,
                0.0,
                2.0,
                0.0,
                {{0, 0.0, 2.0, 997.0, 0.25},
                 {1, 0.0, 2.0, 997.0, 0.25},
                 {2, 0.0, 2.0, 997.0, 0.25 / std::sqrt(2.0)}}};
    AnalysisOptions options;
    // The nominal level is set to that of the first two channels, -12.04 dBFS, so they have no
    // error. The third is lower by a factor of √2, which is 3.01 dB.
    options.nominalLevelDbfs = 20.0 * std::log10(0.25);
    const LineupReport report = Analyse(s, options);
    EXPECT_EQ(report.sequence, SequenceId::kSteadyTone);
    // A steady tone has no cycle, so its start and its length are left empty and not given as
    // zero.
    EXPECT_FALSE(report.cycleStartSample);
    EXPECT_FALSE(report.cycleSeconds);
    EXPECT_NEAR(*report.channels[0].frequencyHz, 997.0, 0.01);
    EXPECT_NEAR(*report.channels[2].levelErrorDb, -3.01, 0.01);
    EXPECT_EQ(Kinds(report), std::vector{ProblemKind::kLevel});
    // The braces make a list holding the one channel number 2, not a vector of two elements.
    EXPECT_EQ(report.problems[0].channels, std::vector{2});
}

TEST(LineupAnalysis, NoiseAndSilenceCarryNoSequence) {
    // With no bursts Render gives plain silence, which serves both as the base for the noise and
    // as the second recording.
    const Synthetic s{48000.0, 2, 0.0, 3.0, 0.0, {}};
    std::vector<float> noise = Render(s);
    lineuptests::AddNoise(noise, 0.5);
    for (const auto& samples : {noise, Render(s)}) {
        const LineupReport report = Analyse(s, samples, Stereo());
        EXPECT_EQ(report.sequence, SequenceId::kUnknown);
        EXPECT_EQ(Kinds(report), std::vector{ProblemKind::kSequence});
        for (const auto& channel : report.channels) EXPECT_FALSE(channel.carries);
    }
}

TEST(LineupAnalysis, SamplesThatAreNotNumbersCountAsClipped) {
    Synthetic s = lineuptests::EbuStereo(1000.0, 7.0);
    std::vector<float> samples = Render(s);
    // Odd indices belong to R, so these three samples are at frames 500, 2500 and 4500 of that
    // channel.
    samples[1001] = std::numeric_limits<float>::quiet_NaN();
    samples[5001] = std::numeric_limits<float>::infinity();
    samples[9001] = 1.0f;
    const LineupReport report = Analyse(s, samples, Stereo());
    EXPECT_EQ(report.sequence, SequenceId::kEbuStereo1000);
    EXPECT_EQ(report.channels[1].clippedSamples, 3);
    // Three clipped samples make one problem. That it is the only one also shows that a NaN or an
    // infinity does not spread into the level, frequency or timing.
    EXPECT_EQ(Kinds(report), std::vector{ProblemKind::kClipped});
}

TEST(LineupAnalysis, AnExpectedSequenceThatIsNotThereFails) {
    AnalysisOptions options = Stereo();
    options.expectedSequence = SequenceId::kGlits;
    const LineupReport report = Analyse(lineuptests::EbuStereo(1000.0, 7.0), options);
    // The report still names the sequence that was found. The expectation only adds a problem and
    // does not steer the recognition.
    EXPECT_EQ(report.sequence, SequenceId::kEbuStereo1000);
    EXPECT_EQ(Kinds(report), std::vector{ProblemKind::kSequence});
}

TEST(LineupAnalysis, FormatsOutOfRangeAreRefused) {
    // Both 0 and 33 channels are refused, as is a rate of 500 Hz. NaN needs a case of its own
    // because it compares as neither below nor above a limit, so a check for values outside the
    // range would let it through.
    for (const auto& [rate, channels] : {std::pair{500.0, 2},
                                         {48000.0, 0},
                                         {48000.0, 33},
                                         {std::numeric_limits<double>::quiet_NaN(), 2}}) {
        // The recording has no samples, so the refusal must come from the format alone. With a
        // valid format the same emptiness gives a report, as the next test shows.
        MemoryRecording recording(rate, channels, {});
        EXPECT_THROW(AnalyseLineup(recording, {}), barsandtone::lineup::UnsupportedRecording)
            << rate << " " << channels;
    }
}

TEST(LineupAnalysis, AnEmptyRecordingIsReportedNotRefused) {
    MemoryRecording recording(48000.0, 2, {});
    const LineupReport report = AnalyseLineup(recording, {});
    EXPECT_EQ(report.sequence, SequenceId::kUnknown);
    EXPECT_EQ(report.frameCount, 0);
    EXPECT_FALSE(report.loudnessLufs);
}

}  // namespace

namespace {

// EBU Tech 3341, case 1: a 1 kHz sine at -23 dBFS in L and R reads -23.0 LUFS.
// The LFE is no part of the loudness: a loud one changes nothing.
TEST(LineupAnalysis, LoudnessLeavesTheLfeOut) {
    const double a = std::pow(10.0, -23.0 / 20.0);
    const Synthetic s{
        48000.0, 6,
        0.0,     10.0,
        0.0,     {{0, 0.0, 10.0, 1000.0, a}, {1, 0.0, 10.0, 1000.0, a}, {3, 0.0, 10.0, 60.0, 0.5}}};
    AnalysisOptions options;
    // The names put the LFE at index 3, the channel that holds the 60 Hz tone. At amplitude 0.5
    // that tone is some 17 dB above the other two.
    options.expectedNames = {"L", "R", "C", "LFE", "Ls", "Rs"};
    const LineupReport report = Analyse(s, options);
    ASSERT_TRUE(report.loudnessLufs);
    EXPECT_NEAR(*report.loudnessLufs, -23.0, 0.1);
}

TEST(LineupAnalysis, TheLargest16BitCodeCountsAsClipped) {
    Synthetic s = lineuptests::EbuStereo(1000.0, 7.0);
    std::vector<float> samples = Render(s);
    // Both indices are odd and so belong to R. The limit lies between the two values: 32767 /
    // 32768 counts although it is below 1.0, and 32766 / 32768 does not.
    samples[2001] = 32767.0f / 32768.0f;
    samples[4001] = 32766.0f / 32768.0f;  // one code below: not clipped
    const LineupReport report = Analyse(s, samples, Stereo());
    EXPECT_EQ(report.channels[1].clippedSamples, 1);
    EXPECT_EQ(report.channels[0].clippedSamples, 0);
}

// The section: from the tone's first sample after 1.5 s of silence to its
// last before noise that is no tone.
TEST(LineupAnalysis, TheSectionLiesBetweenSilenceAndProgramme) {
    Synthetic s = lineuptests::EbuStereo(1000.0, 7.0);
    const std::vector<float> tone = Render(s);
    // The recording is built in order: 72000 frames of silence, 336000 of line-up, 24000 of
    // silence and 96000 of noise. That makes 528000 frames, or 11 s.
    std::vector<float> samples(2 * 72000, 0.0f);
    samples.insert(samples.end(), tone.begin(), tone.end());
    samples.resize(samples.size() + 2 * 24000, 0.0f);
    std::vector<float> noise(2 * 96000, 0.0f);
    lineuptests::AddNoise(noise, 0.3);
    samples.insert(samples.end(), noise.begin(), noise.end());
    Synthetic whole = s;
    whole.seconds = static_cast<double>(samples.size() / 2) / 48000.0;
    const LineupReport report = Analyse(whole, samples, Stereo());
    EXPECT_EQ(report.sequence, SequenceId::kEbuStereo1000);
    ASSERT_TRUE(report.section);
    EXPECT_NEAR(static_cast<double>(report.section->startSample), 72000.0, 1.0);
    // The end is where the tone stops, at frame 408000, not where the noise begins at 432000, so
    // the half second of silence between them is left out.
    EXPECT_NEAR(static_cast<double>(report.section->endSample), 72000.0 + 336000.0, 1.0);
    EXPECT_NEAR(report.section->startSeconds, 1.5, 1e-4);
    ASSERT_TRUE(report.cycleStartSample);
    // The cycle's start is counted from the beginning of the recording and not of the section;
    // otherwise it would be 0 here.
    EXPECT_NEAR(static_cast<double>(*report.cycleStartSample), 72000.0, 1.0);
    EXPECT_TRUE(report.Passed()) << (report.problems.empty() ? "" : report.problems[0].detail);
}

TEST(LineupAnalysis, NoToneIsNoSection) {
    const Synthetic s{48000.0, 2, 0.0, 3.0, 0.0, {}};
    // A constant 0.5 is far from silent, so this shows that a high level alone does not make a
    // section: there has to be a tone.
    std::vector<float> dc(2 * 144000, 0.5f);
    const LineupReport report = Analyse(s, dc, Stereo());
    EXPECT_EQ(report.sequence, SequenceId::kUnknown);
    EXPECT_FALSE(report.section);
    EXPECT_EQ(Kinds(report), std::vector{ProblemKind::kSequence});
}

struct Gap {
    double seconds;
    bool dropout;
};

// R silent for a while at 4 s into EBU stereo: from 10 ms on, a dropout at its time.
TEST(LineupAnalysis, ADropoutOfTenMillisecondsOrMoreIsFound) {
    // The gaps are 288, 576 and 24000 samples long, and the first is under the 480 samples that
    // make 10 ms.
    for (const Gap gap : {Gap{0.006, false}, Gap{0.012, true}, Gap{0.5, true}}) {
        Synthetic s = lineuptests::EbuStereo(1000.0, 9.0);
        std::vector<float> samples = Render(s);
        // Four seconds in is 1 s into the second cycle, a place where R is meant to sound, so the
        // silence cannot be taken for a break.
        const auto from = static_cast<std::size_t>(4.0 * 48000.0);
        const auto length = static_cast<std::size_t>(gap.seconds * 48000.0);
        for (std::size_t i = from; i < from + length; ++i) samples[2 * i + 1] = 0.0f;
        const LineupReport report = Analyse(s, samples, Stereo());
        if (!gap.dropout) {
            // The short gap must leave the whole report without problems, not merely without a
            // dropout.
            EXPECT_TRUE(report.Passed()) << gap.seconds;
            continue;
        }
        // The dropout has to be the only problem, so even half a second of silence must not lower
        // the measured level of R enough to be reported.
        ASSERT_EQ(Kinds(report), std::vector{ProblemKind::kDropout}) << gap.seconds;
        EXPECT_EQ(report.problems[0].channels, std::vector{1});
        EXPECT_NEAR(*report.problems[0].atSeconds, 4.0, 0.003) << gap.seconds;
    }
}

// A tone in L where the model holds L silent (its break) is a dropout too.
TEST(LineupAnalysis, SoundWhereTheModelIsSilentIsADropout) {
    // Thirty seconds give ten cycles. Only one break on L is partly filled, so the others still
    // show the sequence.
    const Synthetic s = lineuptests::EbuStereo(1000.0, 30.0);
    Synthetic steady = s;
    // L sounds here without its breaks, at the same frequency and amplitude as in the line-up.
    // This recording is only a source of samples to copy into the break.
    steady.bursts = {{0, 0.0, 30.0, 1000.0, 0.125}};
    std::vector<float> samples = Render(s);
    const std::vector<float> filled = Render(steady);
    // 50 ms of the fifth cycle's break on L (14.75 to 15 s) filled in, from 14.8 s.
    for (std::size_t i = 14 * 48000 + 38400; i < 14 * 48000 + 40800; ++i)
        samples[2 * i] = filled[2 * i];
    // The filled part runs from frame 710400 to 712800, within the break. Only the left samples
    // are replaced, so channel 0 alone is reported, at 710400 / 48000 = 14.8 s.
    const LineupReport report = Analyse(s, samples, Stereo());
    EXPECT_EQ(report.sequence, SequenceId::kEbuStereo1000);
    ASSERT_EQ(Kinds(report), std::vector{ProblemKind::kDropout});
    EXPECT_EQ(report.problems[0].channels, std::vector{0});
    EXPECT_NEAR(*report.problems[0].atSeconds, 14.8, 0.005);
}

}  // namespace
