#pragma once

#include <string_view>
#include <vector>

#include "Clip/ClipRequest.h"
#include "Leader/SoundGroups.h"

namespace barsandtone::app {

// The most channels a leader's groups hold together, as --channels takes.
inline constexpr int32_t kMostLeaderChannels = 32;

// --tracks GROUP[,GROUP...], each LAYOUT:LINE-UP: the layout as --channels
// takes it (mono, stereo, 5.1, 7.1 or a count), the line-up an
// identification sequence by short or display name (any letter case, for the
// layout it is made for), "tone" (the steady tone of `tone`: --frequency and
// --level, which need a tone group) or "silence". Raises UsageError naming the
// group at fault.
std::vector<leader::SoundGroup> ParseTrackGroups(std::string_view text,
                                                 const clip::DialogChoices& tone);

}  // namespace barsandtone::app
