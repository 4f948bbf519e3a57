#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace barsandtone {

// Where the module's channels go in a file: WAV (WAVE_FORMAT_EXTENSIBLE), MOV,
// MXF and MKV alike store them in the ascending bit order of the speaker mask
// (the bits are WAVE_FORMAT_EXTENSIBLE's, which FFmpeg's channel masks share),
// so a layout whose module order differs is reordered on the way out.
struct ChannelLayout {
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
ChannelLayout LayoutForCount(int32_t channelCount);

// The channel count of a named layout: mono 1, stereo 2, 5.1 6, 7.1 8.
std::optional<int32_t> ChannelCountNamed(std::string_view name);

// The number of speakers a mask names.
int SpeakerCount(uint32_t speakerMask);

// What each file channel of a layout is called, in file order: its speaker's
// short name (L R C LFE Ls Rs for 5.1, Lss Rss for the side surrounds) while
// the mask names one, then its channel number counted from 1.
std::vector<std::string> ChannelNames(const ChannelLayout& layout);

// The short name of the speaker at a mask bit (0: L); empty past the named ones.
std::string SpeakerName(int maskBit);

// The names verify holds file channels against, one a file channel: the
// speakers' short names above. An empty name: a channel whose speaker nobody
// named.

// The usual order for a channel count when the file names no speakers: that
// of LayoutForCount for one, two and six channels (C; L R; L R C LFE Ls Rs);
// none for the others.
std::vector<std::string> UsualChannelNames(int channelCount);

// The names of the speakers at the mask bits a file gives its channels (-1:
// none). A 5.1 whose surrounds are side speakers (no back ones) calls them
// Ls and Rs, as it does back ones.
std::vector<std::string> SpeakerNamesOfBits(const std::vector<int>& maskBits);

}  // namespace barsandtone
