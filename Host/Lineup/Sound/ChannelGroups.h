#pragma once

#include <vector>

#include "Lineup/Sound/Recognition.h"
#include "Lineup/Sound/Survey.h"

namespace barsandtone::lineup {

// File channels that carry one line-up together, and what it is; the
// recognition's channels are the group's, in the order of `channels`.
struct ChannelGroup {
    std::vector<int> channels;  // file channels, ascending
    Recognition recognition;
};

// A channel that no line-up found explains: one that sounds, or one that is
// silent beside a line-up that has no channel left for it.
struct UnjudgedChannel {
    int channel;
    bool silent;

    bool operator==(const UnjudgedChannel&) const = default;
};

struct ChannelGroups {
    // In the order of their first channels; the one that fits all channels
    // best also holds every channel no other group takes, the unjudged too.
    std::vector<ChannelGroup> groups;
    std::vector<UnjudgedChannel> unjudged;  // ascending
};

// The line-ups of a recording that carries several side by side (a stereo
// ident beside a BLITS, two 5.1s): the sequence that fits all the channels
// best is one group's; the channels that sound but that it does not
// explain are recognised again on their own, and so on while a line-up is
// found among those left. A recording of one line-up is one group of all its
// channels, as it is recognised whole.
ChannelGroups FindChannelGroups(const SurveyTracks& tracks);

}  // namespace barsandtone::lineup
