#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Lineup/Picture/PictureAnalysis.h"
#include "Lineup/Picture/SectionFinder.h"
#include "Media/VideoFrames.h"
#include "Verify/VerifySync.h"

namespace barsandtone::verify {

// What verify finds in a file's picture: its bars and their faults, and its
// start timecode.
struct PictureCheck {
    media::VideoStreamInfo stream;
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
    std::vector<std::string> notes;
    int64_t decodedFrames = 0;

    bool Passed() const {
        return (!bars || bars->faults.empty()) && timecode.faults.empty() &&
               (!sync || sync->faults.empty());
    }
};

// Empty for a file without video. Looks for bars one frame a second from
// the start and measures the first frame that shows them, then for a sync
// frame, then for the sections one frame a second and around each change,
// and holds the programme start to the sync frame and to `programmeStart`
// (HH:MM:SS:FF, counted as the file's timecode counts) when given.
// `tolerance10` is in 10-bit codes; `syncToleranceMs` empty: half a frame.
std::optional<PictureCheck> CheckPicture(const std::filesystem::path& file, double tolerance10,
                                         std::optional<double> syncToleranceMs = std::nullopt,
                                         const std::optional<std::string>& programmeStart = {});

}  // namespace barsandtone::verify
