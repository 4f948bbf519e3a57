#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Lineup/Picture/PictureAnalysis.h"
#include "Lineup/Picture/SectionFinder.h"
#include "Media/VideoFrames.h"
#include "Verify/Fault.h"
#include "Verify/LookedAtFrames.h"
#include "Verify/ScanCheck.h"
#include "Verify/SyncCheck.h"

namespace barsandtone::verify {

// What verify finds in a file's picture: its bars and their faults, its
// start timecode, its sync frame, its sections and where the programme starts.
struct PictureCheck {
    media::VideoStreamInfo stream;
    ScanReport scan;
    std::optional<int64_t> barsFrame;        // the frame the bars were measured in
    std::optional<lineup::BarsReport> bars;  // empty: no bars found
    lineup::TimecodeReport timecode;
    std::optional<SyncReport> sync;  // empty: no sync frame
    struct Section {
        lineup::FoundSection found;
        std::optional<std::string> firstTimecode, lastTimecode;  // when the file carries one
    };
    std::vector<Section> sections;
    // Where the programme starts: its first frame, else the first frame after
    // the countdown or the last black (one past the end of a file that ends
    // with them).
    std::optional<int64_t> programmeStartFrame;
    std::optional<std::string> programmeStartTimecode;
    // Where --programme-start says the programme starts, and how many frames
    // later it does (negative: earlier).
    std::optional<std::string> expectedProgrammeStart;
    std::optional<int64_t> programmeStartErrorFrames;
    // The frames from the sync frame to the programme start, and what the
    // 2-pop's convention makes them: 2 s of timecode.
    std::optional<int64_t> popToProgrammeFrames, popToProgrammeExpectedFrames;
    // timecode: the programme start against the sync frame and --programme-start.
    std::vector<Fault> programmeStartFaults;
    std::vector<std::string> notes;
    int64_t decodedFrames = 0;

    // The timecode's own faults, then the programme start's.
    std::vector<Fault> TimecodeFaults() const;
    // The scan's faults, then the bars'.
    std::vector<Fault> VideoFaults() const;
    bool Passed() const;
};

struct PictureOptions {
    double tolerance10 = 4.0;                   // in 10-bit codes
    std::optional<double> syncToleranceMs;      // empty: half a frame
    std::optional<std::string> programmeStart;  // HH:MM:SS:FF, counted as the file's timecode
};

// Looks for bars one frame a second from the start and measures the first
// frame that shows them, then for a sync frame around each of the sound's
// `bursts` (at `sampleRate`), then for the sections one frame a second and
// around each change, and holds the programme start to the sync frame and to
// --programme-start when given. Each frame is decoded once.
PictureCheck CheckPicture(LookedAtFrames& frames, std::span<const int64_t> bursts,
                          double sampleRate, const PictureOptions& options);

// The check of a picture that cannot be read, for `reason`: only what
// --programme-start then says.
PictureCheck UnreadPicture(std::string reason, const PictureOptions& options);

}  // namespace barsandtone::verify
