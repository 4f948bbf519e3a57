#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Base/Progress.h"
#include "Lineup/Sound/LineupReport.h"
#include "Verify/PictureCheck.h"

namespace barsandtone::verify {

// What verify is asked to check, and against what.
struct VerifyRequest {
    std::filesystem::path file;
    std::vector<int> tracks;  // the audio streams to read; empty: every one
    // The layout the channels are held against; empty: the file's positions,
    // else the usual order for the count.
    std::optional<std::vector<std::string>> layout;
    std::optional<lineup::SequenceId> expect;
    double levelToleranceDb = 0.5;
    double nominalLevelDbfs = -18.0;
    PictureOptions picture;
    ProgressReport progress;  // frames of sound read, of those the file promises
};

// All verify found in one file.
struct VerifyResult {
    lineup::LineupReport sound;
    std::vector<int> streams;             // the audio streams read, in order; empty: the one
    std::optional<PictureCheck> picture;  // empty: a file without video

    bool Passed() const { return sound.Passed() && (!picture || picture->Passed()); }
};

// Opens the file's sound and picture, reads the sound once for the line-up,
// its loudness and the sync bursts, then looks at the picture. Raises
// UsageError where the request does not fit the file (a layout of another
// channel count, --programme-start for a file without a picture), HostError
// naming the file where it cannot be read or holds no audio samples, and
// Interrupted once the user has interrupted.
VerifyResult Verify(const VerifyRequest& request);

}  // namespace barsandtone::verify
