#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "Lineup/Picture/PictureAnalysis.h"
#include "Media/VideoFrames.h"

namespace barsandtone::verify {

// A sync frame (a one-frame flash with a one-frame tone burst) and how far
// its sound is from its picture.
struct SyncReport {
    int64_t flashFrame = 0;
    int64_t flashSample = 0;  // the flash frame's first sample at the audio rate
    int64_t burstSample = 0;  // the burst's first sample
    double sampleRate = 0.0;
    double offsetMs = 0.0;      // positive when the sound is late
    double offsetFrames = 0.0;  // the same in frames
    double toleranceMs = 0.0;
    std::vector<lineup::PictureFault> faults;  // sync: beyond the tolerance
};

// Finds tone bursts in the file's sound, then looks for a one-frame flash in
// the pictures around each (a dozen frames either way); the first burst with
// its flash is the sync frame. Empty when there is none: never a guess.
// `toleranceMs` empty: half a frame.
std::optional<SyncReport> CheckSync(const std::filesystem::path& file, media::VideoFrames& frames,
                                    std::optional<double> toleranceMs);

}  // namespace barsandtone::verify
