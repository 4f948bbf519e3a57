#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace barsandtone {

// The short names verify gives speaker positions: L R C LFE Ls Rs, and Lc Rc
// Cs Lb Rb for the other positions a file may name. An empty name: a channel
// whose position nobody named.
using ChannelNames = std::vector<std::string>;

// The usual order for a channel count when the file names no positions:
// C for one channel, L R for two, L R C LFE Ls Rs for six; none for others.
ChannelNames UsualChannelNames(int channelCount);

// `--layout L,R,C,LFE,Ls,Rs`: names separated by commas, each one of the
// names above (any letter case). Raises UsageError.
ChannelNames ParseLayout(std::string_view text);

// The name of a libsndfile channel position (SF_CHANNEL_MAP_*); `sideNamed`
// tells whether the file also names side positions, in which case its rear
// ones are Lb and Rb.
std::string SndfilePositionName(int position, bool sideNamed);
// The same for a libavutil channel (AV_CHAN_*).
std::string AvChannelName(int channel, bool sideNamed);

}  // namespace barsandtone
