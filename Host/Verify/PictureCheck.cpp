/*
 * Runs the picture checks over one set of looked-at frames and gathers their results in a single
 * PictureCheck. Each step leaves fields that later steps read: the timecode gives sections their
 * times, the sync frame steers the section search, and the sections give the programme start.
 * Steps that look at pixels run only for Y'CbCr pictures, while the scan, timecode and programme
 * start checks run either way. The verdict is worked out from the stored faults when asked for,
 * and notes play no part in it.
 */
#include "Verify/PictureCheck.h"

#include <cmath>
#include <limits>

#include "Verify/ProgrammeStart.h"

namespace barsandtone::verify {
namespace {

// A frame a second, at least every frame.
int64_t SecondOf(const media::VideoStreamInfo& stream) {
    // 30000/1001 rounds to 30 and 25/1 to 25. A rate below half a frame a second would round to 0,
    // and the floor of 1 keeps the loop in FindTheBars moving.
    return std::max<int64_t>(
        1, std::llround(static_cast<double>(stream.rateNumerator) / stream.rateDenominator));
}

// The bars are looked for first, so that each frame the scan asks for is
// the one just decoded and its picture is still there to measure.
void FindTheBars(LookedAtFrames& frames, double tolerance10, PictureCheck& check) {
    const int64_t second = SecondOf(check.stream);
    for (int64_t index = 0;; index += second) {
        // A count of 0 means the length is not known; the loop then runs until At() has no frame
        // to give.
        if (check.stream.frameCount > 0 && index >= check.stream.frameCount) break;
        const FrameSeen* seen = frames.At(index);
        if (seen == nullptr) break;
        if (!seen->look.bars) continue;
        const CodePicture* picture = frames.LastPicture(index);
        if (picture == nullptr) continue;
        // A frame can look like bars and still match no pattern. It is passed over, and the search
        // goes on a second later.
        if (const lineup::BarsPattern* pattern = lineup::RecognisePattern(*picture)) {
            check.barsFrame = index;
            check.bars = lineup::CheckBars(*picture, *pattern, check.stream.tags, tolerance10);
            break;
        }
    }
    if (!check.bars) check.notes.push_back("no bars found in the picture");
}

void FindTheSections(LookedAtFrames& frames, PictureCheck& check) {
    const auto look = [&](int64_t frame) -> std::optional<lineup::FrameLook> {
        const FrameSeen* seen = frames.At(frame);
        return seen ? std::optional(seen->look) : std::nullopt;
    };
    // Without a known count the finder gets the largest int64, so only an empty answer from `look`
    // can show it the end.
    const int64_t count =
        check.stream.frameCount > 0 ? check.stream.frameCount : std::numeric_limits<int64_t>::max();
    const std::optional<int64_t> sync =
        check.sync ? std::optional<int64_t>(check.sync->flashFrame) : std::nullopt;
    const std::optional<Timecode> start = FirstFrameTimecode(check.stream, check.timecode);
    for (const lineup::FoundSection& found :
         lineup::FindSections(count, SecondOf(check.stream), look, sync)) {
        PictureCheck::Section section{found, std::nullopt, std::nullopt};
        // Frame numbers count from 0 and lastFrame is inclusive: at 25 fps from 10:00:00:00,
        // frames 250 to 499 read 10:00:10:00 to 10:00:19:24.
        if (start) {
            section.firstTimecode = (*start + found.firstFrame).Text();
            section.lastTimecode = (*start + found.lastFrame).Text();
        }
        check.sections.push_back(section);
    }
}

}  // namespace

std::vector<Fault> PictureCheck::TimecodeFaults() const {
    std::vector<Fault> faults;
    for (const lineup::PictureFault& f : timecode.faults) faults.push_back(FaultOf(f));
    faults.insert(faults.end(), programmeStartFaults.begin(), programmeStartFaults.end());
    return faults;
}

std::vector<Fault> PictureCheck::VideoFaults() const {
    std::vector<Fault> faults = scan.faults;
    if (bars) {
        for (const lineup::PictureFault& f : bars->faults) faults.push_back(FaultOf(f));
    }
    return faults;
}

// Missing bars or a missing sync frame do not fail the picture by themselves; only recorded faults
// do.
bool PictureCheck::Passed() const {
    return VideoFaults().empty() && TimecodeFaults().empty() && (!sync || sync->faults.empty());
}

PictureCheck CheckPicture(LookedAtFrames& frames, std::span<const int64_t> bursts,
                          double sampleRate, const PictureOptions& options) {
    PictureCheck check;
    check.stream = frames.Info();
    check.scan = CheckScan(check.stream);
    check.notes = check.scan.notes;
    check.timecode = lineup::CheckTimecode(check.stream.timecode, check.stream.rateNumerator,
                                           check.stream.rateDenominator);
    if (!check.stream.yuv) {
        check.notes.push_back("its picture is " + check.stream.pixelFormat +
                              ", not Y'CbCr: the bars are not read");
    } else {
        FindTheBars(frames, options.tolerance10, check);
        check.sync = CheckSync(bursts, sampleRate, frames, options.syncToleranceMs);
        // CheckSync knows nothing of timecode, so its faults get the flash frame's timecode here.
        const std::optional<Timecode> start = FirstFrameTimecode(check.stream, check.timecode);
        if (check.sync && start) {
            for (Fault& fault : check.sync->faults)
                fault.atTimecode = (*start + check.sync->flashFrame).Text();
        }
        // Needs check.sync from above, and must fill check.sections before FindProgrammeStart
        // searches them.
        FindTheSections(frames, check);
        FindProgrammeStart(check);
    }
    // Also runs when the picture was not read: a requested programme start then becomes a fault
    // instead of being passed over in silence.
    CheckProgrammeStart(check, options.programmeStart);
    // Read last, so that the count covers the frames decoded for every step above.
    check.decodedFrames = frames.DecodedFrames();
    return check;
}

PictureCheck UnreadPicture(std::string reason, const PictureOptions& options) {
    PictureCheck check;
    check.notes.push_back("its picture cannot be read: " + std::move(reason));
    CheckProgrammeStart(check, options.programmeStart);
    return check;
}

}  // namespace barsandtone::verify
