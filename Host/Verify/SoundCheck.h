#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "Base/StreamFormat.h"
#include "Lineup/Sound/LineupAnalysis.h"
#include "Verify/SoundReading.h"

namespace barsandtone::verify {

// The sound verify reads: its format, its frames front to back, and a way
// back to its first frame for the rare second reading.
struct SoundSource {
    StreamFormat format;
    BlockReader read;
    std::function<void()> rewind;
};

struct SoundFindings {
    lineup::LineupReport lineup;
    std::vector<int64_t> bursts;  // the sync bursts' first samples, when looked for
};

// Reads the sound once, handing each block to the line-up analysis, the
// loudness meters and, where `frameSamples` gives the picture's frame in
// samples, the sync burst finder; the analysis alone may read it a second
// time (LineupAnalysis says when). The reader, the analysis and two loudness
// meters each run on a thread of their own where more than one core is there
// to run them, else all on the calling thread; the findings are the same
// either way. Raises lineup::UnsupportedRecording for a format out of range,
// and passes on the reader's failures.
SoundFindings CheckSound(const SoundSource& sound, const lineup::AnalysisOptions& options,
                         std::optional<double> frameSamples);

}  // namespace barsandtone::verify
