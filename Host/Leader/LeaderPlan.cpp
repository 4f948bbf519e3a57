/*
 * Settles a leader's layout: section lengths and a timecode anchor go in, and a plan with frame,
 * timecode and sample positions comes out. When both anchors are given, the last length is first
 * refitted to the span between them. The total then fixes the start, a running frame count places
 * the sections, and the countdown rules are tested on the finished plan. Requests that cannot be
 * met raise UsageError. Slate text and sound groups are left at their defaults.
 */
#include "Leader/LeaderPlan.h"

#include <algorithm>
#include <string>

#include "Base/HostErrors.h"
#include "Leader/Section.h"

namespace barsandtone::leader {

// Sections lie end to end, so the end of the last one is the total, even when it has no frames.
int64_t LeaderPlan::TotalFrames() const {
    return sections.empty() ? 0 : sections.back().firstFrame + sections.back().frames;
}

int64_t LeaderPlan::SecondsToProgramme(int64_t frame) const {
    const int64_t base = rate.timecodeBase;
    // Adding base - 1 rounds up: at base 25 with 250 frames in total, frame 200 gives 74 / 25 = 2
    // and frame 199 gives 75 / 25 = 3.
    return (TotalFrames() - frame + base - 1) / base;
}

namespace {

std::string FramesText(int64_t frames) {
    return std::to_string(frames) + (frames == 1 ? " frame" : " frames");
}

// The frames from `from` to `to` on the timecode line, across midnight when `to` is earlier.
int64_t FramesBetween(const Timecode& from, const Timecode& to) {
    const int64_t day = FramesPerDay(from.Format());
    // % keeps the sign of a negative difference, so a day is added and the remainder taken again:
    // 23:59:50 to 00:00:00 at 25 fps gives 250. Equal timecodes give 0, not a day.
    return ((to.FramesSinceMidnight() - from.FramesSinceMidnight()) % day + day) % day;
}

// The last section stretched or shrunk so that the leader fills `span` frames.
void StretchLast(std::vector<SectionLength>& lengths, std::vector<bool>& stretched,
                 const LeaderAnchor& anchor, int64_t span) {
    const std::string between = "from --timecode " + anchor.start->Text() +
                                " to --programme-start " + anchor.programmeStart->Text();
    if (lengths.empty() || !lengths.back().kind->black) {
        throw UsageError(
            "--timecode with --programme-start stretches the last section to fit, "
            "so it must be black" +
            (lengths.empty() ? std::string()
                             : "; the last is " + std::string(lengths.back().kind->name)));
    }
    int64_t before = 0;
    for (std::size_t s = 0; s + 1 < lengths.size(); ++s) before += lengths[s].frames;
    // An exact fit passes and leaves the last black with no frames.
    if (before > span) {
        throw UsageError("the leader cannot fit " + between + " (" + FramesText(span) +
                         "): the sections before the last black are " + FramesText(before));
    }
    // Compared before the length is overwritten, so a section that already fits is not marked.
    if (lengths.back().frames != span - before) stretched.back() = true;
    lengths.back().frames = span - before;
}

// Only black after a countdown, and its sync frame within it.
void CheckCountdown(const LeaderPlan& plan) {
    for (std::size_t s = 0; s < plan.sections.size(); ++s) {
        const PlannedSection& countdown = plan.sections[s];
        if (!countdown.kind->countsDown || countdown.frames == 0) continue;
        for (std::size_t after = s + 1; after < plan.sections.size(); ++after) {
            const PlannedSection& next = plan.sections[after];
            if (!next.kind->black && next.frames > 0) {
                throw UsageError(
                    "the countdown runs to the programme start, so only black may "
                    "follow it; " +
                    std::string(next.kind->name) + " does");
            }
        }
        const int64_t sync = plan.TotalFrames() - 2 * plan.rate.timecodeBase;
        // With 750 frames at base 25 the sync frame is 700, so a countdown starting at 500 needs
        // at least 201 frames to hold it.
        if (sync < countdown.firstFrame || sync >= countdown.firstFrame + countdown.frames) {
            throw UsageError("the countdown must hold its sync frame, 2 s (" +
                             FramesText(2 * plan.rate.timecodeBase) + " at " +
                             std::string(plan.rate.name) +
                             " fps) before the programme start: make it longer than that, "
                             "and the black after it shorter");
        }
    }
}

}  // namespace

LeaderPlan PlanLeader(const media::LeaderStreams& streams, const LeaderAnchor& anchor,
                      uint32_t pixelFormat, YCbCrMatrix matrix,
                      std::span<const SectionLength> asked) {
    std::vector<SectionLength> lengths(asked.begin(), asked.end());
    std::vector<bool> stretched(lengths.size(), false);
    if (anchor.start && anchor.programmeStart) {
        StretchLast(lengths, stretched, anchor,
                    FramesBetween(*anchor.start, *anchor.programmeStart));
    }
    int64_t total = 0;
    for (const SectionLength& length : lengths) total += length.frames;
    if (total < 1) throw UsageError("the leader would be shorter than one frame");
    const TimecodeFormat& format =
        anchor.start ? anchor.start->Format() : anchor.programmeStart->Format();
    if (total >= FramesPerDay(format)) {
        throw UsageError("the leader would be longer than a day of timecode (" + FramesText(total) +
                         ")");
    }
    const Timecode start = anchor.start ? *anchor.start : *anchor.programmeStart + (-total);

    const VideoFrameRate& rate = format.rate;
    LeaderPlan plan{streams, rate, start, pixelFormat, matrix, {}, {}, {}, {}};
    int64_t frame = 0;
    for (std::size_t s = 0; s < lengths.size(); ++s) {
        const SectionLength& length = lengths[s];
        // Both bounds are counted from the leader's first frame, so one section's end is the next
        // one's start. Adding up rounded lengths would drift where a frame has no whole number of
        // samples, such as 1601.6 at 29.97 fps and 48 kHz.
        const int64_t firstSample = SamplesBeforeFrame(frame, rate, streams.sampleRate);
        const int64_t endSample =
            SamplesBeforeFrame(frame + length.frames, rate, streams.sampleRate);
        // The max keeps an empty section's last timecode equal to its first, not one frame
        // earlier.
        plan.sections.push_back({length.kind, length.frames, frame, start + frame,
                                 start + (frame + std::max<int64_t>(length.frames, 1) - 1),
                                 firstSample, endSample - firstSample, length.askedFrames,
                                 stretched[s]});
        if (length.kind->countsDown && length.frames > 0) {
            plan.syncFrame = total - 2 * rate.timecodeBase;
        }
        frame += length.frames;
    }
    CheckCountdown(plan);
    return plan;
}

}  // namespace barsandtone::leader
