#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace barsandtone {

// The names verify holds file channels against, one a file channel: the
// speakers' short names of WavChannelLayout.h (L R C LFE Ls Rs Lc Rc Cs Lss
// Rss ...). An empty name: a channel whose speaker nobody named.

// The usual order for a channel count when the file names no speakers: C for
// one channel, L R for two, L R C LFE Ls Rs for six; none for the others.
std::vector<std::string> UsualChannelNames(int channelCount);

// `--layout L,R,C,LFE,Ls,Rs`: names separated by commas, each a speaker's
// short name (any letter case). Raises UsageError.
std::vector<std::string> ParseLayout(std::string_view text);

// The names of the speakers at the mask bits a file gives its channels (-1:
// none). A 5.1 whose surrounds are side speakers (no back ones) calls them
// Ls and Rs, as it does back ones.
std::vector<std::string> SpeakerNamesOfBits(const std::vector<int>& maskBits);

// The speaker mask bit of a libsndfile channel position (SF_CHANNEL_MAP_*),
// -1 for none.
int SndfilePositionBit(int position);

}  // namespace barsandtone
