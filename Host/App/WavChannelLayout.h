#pragma once

#include <cstdint>
#include <vector>

namespace barsandtone {

// Where the module's channels go in a WAVE_FORMAT_EXTENSIBLE file. The file
// stores its channels in the ascending bit order of the speaker mask, so a
// layout whose module order differs is reordered on the way out.
struct WavChannelLayout {
    uint32_t speakerMask = 0;           // dwChannelMask; 0: no positions from this host
    std::vector<int> moduleChannelAt;   // per file channel, the module channel it carries
    std::vector<int> sndfilePositions;  // per file channel, libsndfile's SF_CHANNEL_MAP_* id
};

// Stereo is front left, front right (mask 0x3). 5.1 arrives as L, R, Ls, Rs, C,
// LFE and is stored as L, R, C, LFE, Ls, Rs with mask 0x3F, the mask that
// players and editors read as 5.1 (the classic layout with back surrounds).
// One channel is front centre (0x4). Any other count keeps its order and gets
// no positions from this host; libsndfile then writes its usual mask for the
// count (0x33 for four channels, 0xFF for eight, none for the rest).
WavChannelLayout WavLayoutFor(int32_t channelCount);

}  // namespace barsandtone
