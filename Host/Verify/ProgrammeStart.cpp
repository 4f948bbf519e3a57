/*
 * Finds the programme's first frame among the sections and compares it with the sync frame and
 * with the time the user asked for. FindProgrammeStart has to run before CheckProgrammeStart,
 * which reads the frame and timecode it stored. Both turn frame numbers into timecode by adding
 * them to the first frame's, which is empty when the rate is not in the table or the text does not
 * parse. Disagreements and unusable times end up as faults in the check.
 */
#include "Verify/ProgrammeStart.h"

#include <cstdlib>

#include "Base/HostErrors.h"

namespace barsandtone::verify {
namespace {

// Both terms must match exactly, so an unreduced 50/2 is not taken for 25/1.
const VideoFrameRate* RateOf(const media::VideoStreamInfo& stream) {
    for (const VideoFrameRate& rate : VideoFrameRates()) {
        if (rate.numerator == stream.rateNumerator && rate.denominator == stream.rateDenominator)
            return &rate;
    }
    return nullptr;
}

std::string Frames(int64_t count) {
    return std::to_string(count) + (count == 1 || count == -1 ? " frame" : " frames");
}

}  // namespace

std::optional<Timecode> FirstFrameTimecode(const media::VideoStreamInfo& stream,
                                           const lineup::TimecodeReport& report) {
    const VideoFrameRate* rate = RateOf(stream);
    if (!report.start || !rate) return std::nullopt;
    try {
        // A report without a drop-frame flag is counted as non-drop. A start that does not parse
        // is treated like no timecode.
        return Timecode::Parse(*report.start,
                               TimecodeFormatFor(*rate, !report.dropFrame.value_or(false)));
    } catch (const UsageError&) {
        return std::nullopt;
    }
}

void FindProgrammeStart(PictureCheck& check) {
    for (const PictureCheck::Section& s : check.sections) {
        // A programme section at frame 0 has nothing before it and is not taken as the start. With
        // programme at 0 to 99, black at 100 to 149 and programme from 150, the answer is 150.
        if (s.found.kind == lineup::SectionKind::kProgramme && s.found.firstFrame > 0) {
            check.programmeStartFrame = s.found.firstFrame;
            break;
        }
    }
    // Runs only when no programme was found above, and stops at the first match from the back,
    // which is the last black or countdown.
    for (auto at = check.sections.rbegin();
         !check.programmeStartFrame && at != check.sections.rend(); ++at) {
        if (at->found.kind == lineup::SectionKind::kBlack ||
            at->found.kind == lineup::SectionKind::kCountdown) {
            check.programmeStartFrame = at->found.lastFrame + 1;
        }
    }
    const std::optional<Timecode> start = FirstFrameTimecode(check.stream, check.timecode);
    if (start && check.programmeStartFrame) {
        check.programmeStartTimecode = (*start + *check.programmeStartFrame).Text();
    }
}

void CheckProgrammeStart(PictureCheck& check, const std::optional<std::string>& programmeStart) {
    const auto fault = [&](std::string detail, std::optional<double> value = std::nullopt) {
        check.programmeStartFaults.push_back({"timecode", std::move(detail), value, {}, {}});
    };
    const VideoFrameRate* rate = RateOf(check.stream);
    // The sync frame is 2 s of timecode before the programme's first frame.
    if (check.sync && check.programmeStartFrame && rate) {
        const int64_t frames = *check.programmeStartFrame - check.sync->flashFrame;
        // With a timecode base of 25 this is 50 frames: a flash at 250 and a programme at 300
        // agree, while a programme at 301 gives a fault of value 1.
        const int64_t expected = 2 * static_cast<int64_t>(rate->timecodeBase);
        check.popToProgrammeFrames = frames;
        check.popToProgrammeExpectedFrames = expected;
        if (frames != expected) {
            fault("the sync frame is " + Frames(frames) + " before the programme start, not " +
                      Frames(expected) + " (2 s of timecode)",
                  static_cast<double>(frames - expected));
        }
    }
    if (!programmeStart) return;
    const std::string& wanted = *programmeStart;
    // Stored before the early returns, so the wanted time is kept even when it cannot be compared.
    check.expectedProgrammeStart = wanted;
    if (!check.programmeStartFrame) {
        fault("no programme start is found in the picture to hold to --programme-start " + wanted);
        return;
    }
    const std::optional<Timecode> start = FirstFrameTimecode(check.stream, check.timecode);
    if (!start) {
        fault("the file carries no timecode to find --programme-start " + wanted + " by");
        return;
    }
    std::optional<Timecode> expected;
    try {
        // Parsed in the file's own format, so that both times count frames the same way and can be
        // subtracted.
        expected = Timecode::Parse(wanted, start->Format());
    } catch (const UsageError& e) {
        fault("--programme-start " + wanted + " does not count as the file's timecode " +
              start->Text() + " does: " + e.what());
        return;
    }
    const int64_t day = FramesPerDay(start->Format());
    // Wraps over midnight into 0 to day - 1. At 25 fps, 23:59:50:00 is frame 2159750 of 2160000
    // and 00:00:10:00 is 250; the difference of -2159500 becomes 500, which is 20 s.
    const int64_t expectedFrame =
        ((expected->FramesSinceMidnight() - start->FramesSinceMidnight()) % day + day) % day;
    const int64_t error = *check.programmeStartFrame - expectedFrame;
    check.programmeStartErrorFrames = error;
    if (error != 0) {
        fault("the programme starts at " + check.programmeStartTimecode.value_or("") + " (frame " +
                  std::to_string(*check.programmeStartFrame) + "), not at --programme-start " +
                  expected->Text() + " (frame " + std::to_string(expectedFrame) +
                  "): " + Frames(std::llabs(error)) + (error > 0 ? " late" : " early"),
              static_cast<double>(error));
    }
}

}  // namespace barsandtone::verify
