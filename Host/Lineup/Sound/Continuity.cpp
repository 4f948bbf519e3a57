/*
 * Turns frames and fitted runs into one list of findings. Frame holds each channel against what is
 * expected at the frame's centre and gathers bad frames in one open span a channel; Judge holds a
 * run against the first one kept under the same index. Both end in Emit, which lengthens a recent
 * finding of the same kind and channel or adds a new one. Finish must follow the last frame, or a
 * span still open is not reported.
 */
#include "Lineup/Sound/Continuity.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Lineup/Sound/ToneFit.h"

namespace barsandtone::lineup {
namespace {

// Where the model holds a channel silent it sounds only within 30 dB of the
// tone it carries.
constexpr double kSoundsBelowTone = 0.0316;
// A span shorter than 10 ms is no dropout.
constexpr double kShortestSpanSeconds = 0.010;
// A block holds its tone when the sine explains more of it than it leaves;
// beyond -40 dB of the tone what it leaves is distortion.
constexpr double kDistortionLimit = 0.01;

int64_t JoinGap(StreamFormat format, const MeasurementPlan& plan) {
    // Without a model a cycle counts as one second, so at 48000 Hz the gap is 50400 samples. The
    // extra twentieth keeps a fault that returns each cycle in one finding when it comes slightly
    // late.
    const double cycle =
        (plan.model ? plan.model->cycleSeconds * plan.speed : 1.0) * format.sampleRate;
    return static_cast<int64_t>(1.05 * cycle);
}

}  // namespace

Continuity::Continuity(StreamFormat format, const MeasurementPlan& plan, int64_t frameLength)
    : mFs(format.sampleRate),
      mFrameLength(frameLength),
      mJoinGap(JoinGap(format, plan)),
      mLevelToleranceDb(plan.levelToleranceDb),
      mSpans(static_cast<std::size_t>(format.channelCount)),
      mFirsts(static_cast<std::size_t>(format.channelCount)) {}

void Continuity::Frame(const SoundFrame& frame, const IChannelExpectation& expectation) {
    using Expect = IChannelExpectation::Expect;
    const int64_t start = frame.start;
    const int64_t end = start + frame.length;
    const double centre = static_cast<double>(start) + 0.5 * static_cast<double>(frame.length);
    for (int c = 0; c < static_cast<int>(mSpans.size()); ++c) {
        const double meanSquare = frame.meanSquares[static_cast<std::size_t>(c)];
        const bool quiet = frame.Quiet(c);
        double amplitude = 0.0;
        const Expect expect = expectation.Expected(c, centre, amplitude);
        const double loud = amplitude * kSoundsBelowTone;
        if (expect == Expect::kSound && quiet) {
            // Half the squared peak is a sine's mean square: a tone of amplitude 0.1 gives a peak
            // of 0.00316 and a limit of about 0.000005.
            Bad(c, Finding::What::kSilent, start, end);
        } else if (expect == Expect::kSilence && meanSquare > 0.5 * loud * loud) {
            // From its first sound, to the sample.
            const int64_t first = frame.firstLoud[static_cast<std::size_t>(c)];
            Bad(c, Finding::What::kSounds, first >= 0 ? first : start, end);
        } else if (expect == Expect::kSound) {
            // Only a good frame where sound is expected ends a span here. One that is rightly
            // quiet leaves it open, so a silent span reaches across the sequence's own rests while
            // `bad` counts the bad frames alone.
            CloseSpan(c);
        }
    }
}

void Continuity::Judge(const FittedRun& run) {
    const int c = run.channel;
    if (run.clean && run.distortion > kDistortionLimit) {
        Emit({Finding::What::kDistorted, c, run.from, run.to, 20.0 * std::log10(run.distortion)});
    }
    FirstOfRuns& firsts = mFirsts[static_cast<std::size_t>(c)];
    // Turned over against the reference since the first cycle.
    if (std::abs(run.againstReference) > 0.0) {
        const double phase = std::arg(run.againstReference);
        // try_emplace keeps the phase already stored, so each run is held against the first and
        // slow changes add up instead of going unnoticed.
        const auto [before, isNew] = firsts.phase.try_emplace(run.run, phase);
        const double moved = std::fabs(WrapPhase(phase - before->second));
        if (!isNew && moved > 0.5 * std::numbers::pi) {
            Emit({Finding::What::kPolarity, c, run.from, run.to, moved * 180.0 / std::numbers::pi});
        }
    }
    const auto [first, isFirst] =
        firsts.tone.try_emplace(run.run, ToneMeasure{run.amplitude, run.hz});
    if (isFirst) return;
    // Half the first amplitude is a change of about -6 dB; the finding carries both levels, not
    // the change.
    const double levelChange = 20.0 * std::log10(run.amplitude / first->second.amplitude);
    if (std::fabs(levelChange) > mLevelToleranceDb) {
        Emit({Finding::What::kLevel, c, run.from, run.to, 20.0 * std::log10(run.amplitude),
              20.0 * std::log10(first->second.amplitude)});
    }
    if (std::fabs(run.hz / first->second.hz - 1.0) > 0.001) {
        Emit({Finding::What::kFrequency, c, run.from, run.to, run.hz, first->second.hz});
    }
}

void Continuity::Finish() {
    for (int c = 0; c < static_cast<int>(mSpans.size()); ++c) CloseSpan(c);
}

void Continuity::Bad(int c, Finding::What what, int64_t from, int64_t to) {
    Span& span = mSpans[static_cast<std::size_t>(c)];
    if (!span.open || span.what != what) {
        CloseSpan(c);
        span = {true, what, from, to, 0};
    }
    span.to = to;
    span.bad += to - from;
}

void Continuity::CloseSpan(int c) {
    Span& span = mSpans[static_cast<std::size_t>(c)];
    // One frame is added because `bad` counts whole frames and can miss the partly affected ones
    // at the ends. At 48000 Hz the limit is 480 samples: with frames of 200, one bad frame gives
    // 400 and is dropped, two give 600 and are reported.
    if (span.open && static_cast<double>(span.bad + mFrameLength) >= kShortestSpanSeconds * mFs)
        Emit({span.what, c, span.from, span.to});
    span.open = false;
}

void Continuity::Emit(const Finding& finding) {
    const std::size_t look = std::min<std::size_t>(mFindings.size(), 16);
    // Walks back over the last 16 at most: with 20 findings, i runs from 19 down to 4, and with
    // none the body is not entered.
    for (std::size_t i = mFindings.size(); i-- > mFindings.size() - look;) {
        Finding& last = mFindings[i];
        if (last.channel != finding.channel || last.what != finding.what) continue;
        if (finding.from - last.to > mJoinGap) break;
        // A joined finding keeps the value first seen, except distortion, which keeps its worst.
        // Joining goes on even when the list is full.
        last.to = std::max(last.to, finding.to);
        last.seen = finding.what == Finding::What::kDistorted ? std::max(last.seen, finding.seen)
                                                              : last.seen;
        return;
    }
    if (mFindings.size() < kMostFindings) {
        mFindings.push_back(finding);
    } else {
        ++mFindingsLeftOut;
    }
}

}  // namespace barsandtone::lineup
