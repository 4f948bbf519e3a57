#pragma once

#include <optional>
#include <vector>

#include "Lineup/Sound/LineupReport.h"
#include "Lineup/Sound/Survey.h"

namespace barsandtone::lineup {

// Which sequence the survey's frames fit best, how the recording's time maps
// onto the sequence's, and which file channel carries which of its channels.
struct Recognition {
    SequenceId sequence = SequenceId::kUnknown;
    double score = 0.0;       // in [0, 1]: how much of what was seen fits
    double speed = 1.0;       // recording seconds per sequence second
    double cycleStart = 0.0;  // a sample position where a cycle begins (to a few ms)
    std::vector<std::optional<int>> carries;  // per file channel, the sequence's channel
    // Per file channel, when the line-up seen never sounds its channel apart
    // from others (EBU multichannel's R, Ls and Rs before they sound alone):
    // every channel of the sequence it fits alike, its carries among them.
    std::vector<std::vector<int>> undecided;
    std::vector<bool> sounds;        // per file channel: it sounds in a tenth or more of what tells
    double toneHz = 0.0;             // the steady tone's frequency
    std::vector<double> dominantHz;  // per file channel; 0: no tone dominates
    // Where the survey saw every channel fall silent for longer than any
    // break of a sequence, after the line-up had sounded; none: it did not.
    std::optional<int64_t> silentFromSample;
    // When the sequence is unknown because several fit what was seen as well
    // as each other (too little of the line-up to tell them apart): those.
    std::vector<SequenceId> alike;
};

Recognition Recognise(const SurveyTracks& tracks);

// Whether file channel `channel` holds the steady tone `recognition` found.
bool HoldsTheSteadyTone(const Recognition& recognition, int channel);

}  // namespace barsandtone::lineup
