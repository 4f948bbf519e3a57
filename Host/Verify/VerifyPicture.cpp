/*
 * Fills one PictureCheck for a file's picture, each step building on what the steps before it
 * stored there. CheckPicture stores the stream and timecode, then looks for bars and a sync frame.
 * FindTheSections then uses stream, timecode and sync to set the sections and the programme start,
 * and CheckProgrammeStart compares that start with the sync frame and the requested timecode. A
 * picture that is unreadable or not Y'CbCr skips the middle steps but still goes through
 * CheckProgrammeStart, so a requested start is answered with a fault.
 */
#include "Verify/VerifyPicture.h"

#include <cmath>
#include <map>

#include "Base/HostErrors.h"
#include "Base/Timecode.h"
#include "Media/MediaError.h"

namespace barsandtone::verify {
namespace {

const VideoFrameRate* RateOf(const media::VideoStreamInfo& stream) {
    for (const VideoFrameRate& rate : VideoFrameRates()) {
        // Numerator and denominator must both match as they stand: 50/2 does not match an entry of
        // 25/1.
        if (rate.numerator == stream.rateNumerator && rate.denominator == stream.rateDenominator)
            return &rate;
    }
    return nullptr;
}

// The timecode of each frame from the start timecode, where the rate is one
// that timecode counts.
std::optional<Timecode> StartTimecode(const media::VideoStreamInfo& stream,
                                      const lineup::TimecodeReport& report) {
    const VideoFrameRate* rate = RateOf(stream);
    if (!report.start || !rate) return std::nullopt;
    try {
        return Timecode::Parse(*report.start,
                               TimecodeFormatFor(*rate, !report.dropFrame.value_or(false)));
    } catch (const UsageError&) {
        // A start that does not parse gives the same empty result as no start, so callers handle
        // both as a file without timecode.
        return std::nullopt;
    }
}

std::string Frames(int64_t count) {
    // Counts can be negative here, as when the programme starts before the sync frame, so -1 is
    // singular too.
    return std::to_string(count) + (count == 1 || count == -1 ? " frame" : " frames");
}

// Two counts of the frames to the programme start that need not agree with
// the picture's: the 2-pop's, and the one --programme-start gives.
void CheckProgrammeStart(PictureCheck& check, const std::optional<std::string>& programmeStart) {
    // Faults go into the timecode report, whose faults Passed() reads, so each one fails the
    // check. The value, where there is one, is a signed number of frames.
    const auto fault = [&](std::string detail, std::optional<double> value = std::nullopt) {
        check.timecode.faults.push_back(
            {lineup::PictureFaultKind::kTimecode, std::move(detail), value});
    };
    const VideoFrameRate* rate = RateOf(check.stream);
    // The sync frame is 2 s of timecode before the programme's first frame.
    if (check.sync && check.programmeStartFrame && rate) {
        const int64_t frames = *check.programmeStartFrame - check.sync->flashFrame;
        // With a timecode base of 25 this is 50 frames. A flash at frame 1200 and a programme at
        // 1251 are 51 apart, which gives a fault with value 1.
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
    check.expectedProgrammeStart = wanted;
    if (!check.programmeStartFrame) {
        fault("no programme start is found in the picture to hold to --programme-start " + wanted);
        return;
    }
    const std::optional<Timecode> start = StartTimecode(check.stream, check.timecode);
    if (!start) {
        fault("the file carries no timecode to find --programme-start " + wanted + " by");
        return;
    }
    std::optional<Timecode> expected;
    try {
        // Parsed in the format of the file's start, so that the two frame counts below can be
        // subtracted.
        expected = Timecode::Parse(wanted, start->Format());
    } catch (const UsageError& e) {
        fault("--programme-start " + wanted + " does not count as the file's timecode " +
              start->Text() + " does: " + e.what());
        return;
    }
    const int64_t day = FramesPerDay(start->Format());
    // The remainder of a negative number is negative in C++, so a day is added and the remainder
    // taken again, giving 0 to day - 1. This carries a file across midnight: at 25 frames a second
    // a day is 2160000 frames, so from 23:59:50:00 (2159750) to 00:00:00:00 the difference of
    // -2159750 becomes frame 250.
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

void FindTheSections(media::VideoFrames& frames, PictureCheck& check) {
    // Keeps the look at each frame asked for, so a repeated request does not fetch the picture
    // again. A frame that gave no picture stays in the map as empty and is not retried.
    std::map<int64_t, std::optional<lineup::FrameLook>> seen;
    const auto look = [&](int64_t frame) {
        auto [at, added] = seen.try_emplace(frame);
        if (added) {
            if (const std::optional<CodePicture> picture = frames.Frame(frame))
                at->second = lineup::LookAt(*picture);
        }
        return at->second;
    };
    const auto second =
        std::max<int64_t>(1, std::llround(static_cast<double>(check.stream.rateNumerator) /
                                          check.stream.rateDenominator));
    // Without a known frame count the limit is out of reach, and only an empty look can show where
    // the pictures end.
    const int64_t count =
        check.stream.frameCount > 0 ? check.stream.frameCount : std::numeric_limits<int64_t>::max();
    const std::optional<int64_t> sync =
        check.sync ? std::optional<int64_t>(check.sync->flashFrame) : std::nullopt;
    const std::optional<Timecode> start = StartTimecode(check.stream, check.timecode);
    for (const lineup::FoundSection& found : lineup::FindSections(count, second, look, sync)) {
        PictureCheck::Section section{found, std::nullopt, std::nullopt};
        if (start) {
            section.firstTimecode = (*start + found.firstFrame).Text();
            section.lastTimecode = (*start + found.lastFrame).Text();
        }
        check.sections.push_back(section);
    }
    for (const PictureCheck::Section& s : check.sections) {
        // A programme section at frame 0 has nothing before it and is not taken as a start; the
        // search goes on to later sections.
        if (s.found.kind == lineup::SectionKind::kProgramme && s.found.firstFrame > 0) {
            check.programmeStartFrame = s.found.firstFrame;
            break;
        }
    }
    // Runs only if the loop above found no start, and goes backwards to stop at the last black or
    // countdown. Black ending at frame 249 puts the start at 250, which may be one past the file's
    // end. With neither kind of section the start stays empty.
    for (auto at = check.sections.rbegin();
         !check.programmeStartFrame && at != check.sections.rend(); ++at) {
        if (at->found.kind == lineup::SectionKind::kBlack ||
            at->found.kind == lineup::SectionKind::kCountdown) {
            check.programmeStartFrame = at->found.lastFrame + 1;
        }
    }
    if (start && check.programmeStartFrame) {
        check.programmeStartTimecode = (*start + *check.programmeStartFrame).Text();
    }
}

}  // namespace

std::optional<PictureCheck> CheckPicture(const std::filesystem::path& file, double tolerance10,
                                         std::optional<double> syncToleranceMs,
                                         const std::optional<std::string>& programmeStart) {
    std::unique_ptr<media::VideoFrames> frames;
    try {
        frames = media::VideoFrames::Open(file);
    } catch (const media::MediaError& e) {
        // The sound is checked all the same; the report says why the picture is not.
        PictureCheck check;
        // A note does not affect Passed(), so an unreadable picture fails only through a fault
        // added by the next call.
        check.notes.push_back(std::string("its picture cannot be read: ") + e.what());
        CheckProgrammeStart(check, programmeStart);
        return check;
    }
    if (!frames) return std::nullopt;
    PictureCheck check;
    check.stream = frames->Info();
    check.timecode = lineup::CheckTimecode(check.stream.timecode, check.stream.rateNumerator,
                                           check.stream.rateDenominator);
    if (!check.stream.yuv) {
        check.notes.push_back("its picture is " + check.stream.pixelFormat +
                              ", not Y'CbCr: the bars are not read");
        CheckProgrammeStart(check, programmeStart);
        return check;
    }
    // The step of the bars search, about one second: 30000/1001 rounds to 30. It must be at least
    // 1, or the loop below would stay on frame 0 for a rate that rounds to zero.
    const auto second =
        std::max<int64_t>(1, std::llround(static_cast<double>(check.stream.rateNumerator) /
                                          check.stream.rateDenominator));
    for (int64_t index = 0;; index += second) {
        if (check.stream.frameCount > 0 && index >= check.stream.frameCount) break;
        const std::optional<CodePicture> picture = frames->Frame(index);
        // Ends the search when the frame count is unknown, and also when a known count promises
        // more than can be fetched.
        if (!picture) break;
        if (const lineup::BarsPattern* pattern = lineup::RecognisePattern(*picture)) {
            check.barsFrame = index;
            check.bars = lineup::CheckBars(*picture, *pattern, check.stream.tags, tolerance10);
            break;
        }
    }
    if (!check.bars) check.notes.push_back("no bars found in the picture");
    // Must come before FindTheSections, which passes the flash frame to the section search.
    check.sync = CheckSync(file, *frames, syncToleranceMs);
    FindTheSections(*frames, check);
    CheckProgrammeStart(check, programmeStart);
    check.decodedFrames = frames->DecodedFrames();
    return check;
}

}  // namespace barsandtone::verify
