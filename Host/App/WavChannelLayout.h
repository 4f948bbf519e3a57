#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace barsandtone {

// Where the module's channels go in a WAVE_FORMAT_EXTENSIBLE file. The file
// stores its channels in the ascending bit order of the speaker mask, so a
// layout whose module order differs is reordered on the way out.
struct WavChannelLayout {
    uint32_t speakerMask = 0;          // dwChannelMask; 0: no speaker assignment
    std::vector<int> moduleChannelAt;  // per file channel, the module channel it carries
};

// Chosen per count, so that players read the layout the clip means:
//   1  front centre (0x4)
//   2  front left, front right (0x3)
//   6  L R C LFE Ls Rs (0x3F, read as 5.1); the module's L R Ls Rs C LFE is
//      reordered into this file order
//   8  L R C LFE Ls Rs Lss Rss (0x63F, 7.1 with side surrounds)
// Any other count keeps its order with no speaker assignment (0): a guessed
// mask would have players route the channels to speakers they do not feed.
WavChannelLayout WavLayoutFor(int32_t channelCount);

// The number of speakers a mask names.
int SpeakerCount(uint32_t speakerMask);

// What each file channel of a layout is called, in file order: its speaker's
// short name (L R C LFE Ls Rs for 5.1, Lss Rss for the side surrounds) while
// the mask names one, then its channel number counted from 1.
std::vector<std::string> ChannelNames(const WavChannelLayout& layout);

// The short name of the speaker at a mask bit (0: L); empty past the named ones.
std::string SpeakerName(int maskBit);

}  // namespace barsandtone
