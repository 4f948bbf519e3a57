#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Clip/ClipRequest.h"
#include "Clip/ClipSettings.h"
#include "Clip/ClipSource.h"

namespace barsandtone::leader {

// One group of the leader's sound: a clip of the module of its own, asked for
// as a host asks for a clip, with its own layout and line-up. The groups lie
// one after the other on the file's channels, each in its layout's order.
struct SoundGroup {
    int32_t channelCount = 2;
    clip::DialogChoices choices;  // what the group's clip asks of the module's dialog
    // Digital silence, written by the host (the module's dialog offers no
    // silence, and no dialog at all for most layouts); its clip, of the
    // module's defaults, is never asked for sound.
    bool silent = false;
};

// "stereo", "5.1", "3 channels".
std::string LayoutName(int32_t channelCount);
// "stereo: L R", "5.1: L R C LFE Ls Rs", "3 channels: 1 2 3".
std::string LayoutText(int32_t channelCount);

// What a group carries: "channel identification, BLITS (5.1)", "steady
// tone, 1000 Hz at -18.00 dBFS" or "silence".
std::string LineupText(const SoundGroup& group, const clip::ClipSettings& settings);

// The file channels of each group, counted from 1: "1-2", "3-8", "9".
std::vector<std::string> GroupChannelSpans(std::span<const SoundGroup> groups);

// The sound of the groups' clips as interleaved 24-bit codes of all the
// groups' channels, in the file's order. [one thread]
class GroupsInterleaving {
  public:
    explicit GroupsInterleaving(std::span<const SoundGroup> groups);

    // `count` samples from `start` of every group's clip (sources[g] for
    // groups[g]; silence for a silent group, whose source may be null). Once
    // `codes` has room for a span this long, nothing is allocated.
    void Interleave(std::span<clip::ClipSource* const> sources, int64_t start, uint32_t count,
                    std::vector<int32_t>& codes) const;

  private:
    struct Group {
        bool silent;
        std::vector<int> moduleChannelAt;  // per channel of the group in file order
    };
    std::vector<Group> mGroups;
    std::size_t mChannels = 0;  // of all the groups
};

}  // namespace barsandtone::leader
