/*
 * Describes the sound groups in words and merges their clips' audio into the file's channel order.
 * The text functions serve summaries such as the slate's fields. GroupsInterleaving works out each
 * group's channel map once, then uses it for every span of samples. Groups take consecutive file
 * channels in the order given, in the text and the sound alike.
 */
#include "Leader/SoundGroups.h"

#include <algorithm>

#include "Base/ChannelLayout.h"
#include "Media/PcmSamples.h"

namespace barsandtone::leader {
namespace {

constexpr int kLeaderPcmBits = 24;

}  // namespace

std::string LayoutName(int32_t channelCount) {
    // Counts come from the layout names themselves; one that matches none, such as 3, is written
    // as a number.
    for (const char* name : {"mono", "stereo", "5.1", "7.1"}) {
        if (ChannelCountNamed(name) == channelCount) return name;
    }
    return std::to_string(channelCount) + " channels";
}

std::string LayoutText(int32_t channelCount) {
    std::string text = LayoutName(channelCount) + ":";
    for (const std::string& channel : ChannelNames(LayoutForCount(channelCount))) {
        text += " " + channel;
    }
    return text;
}

std::string LineupText(const SoundGroup& group, const clip::ClipSettings& settings) {
    // Tested first, because a silent group's clip settings describe a sound that is never written.
    if (group.silent) return "silence";
    return clip::AudioKind(settings.record) + clip::AudioContent(settings.record);
}

std::vector<std::string> GroupChannelSpans(std::span<const SoundGroup> groups) {
    std::vector<std::string> spans;
    int32_t first = 1;
    for (const SoundGroup& group : groups) {
        // Counts of 2, 6 and 1 give 1-2, 3-8 and then 9 alone, where first and last are the same
        // channel.
        const int32_t last = first + group.channelCount - 1;
        std::string span = std::to_string(first);
        if (last != first) span.append("-").append(std::to_string(last));
        spans.push_back(std::move(span));
        first = last + 1;
    }
    return spans;
}

GroupsInterleaving::GroupsInterleaving(std::span<const SoundGroup> groups) {
    for (const SoundGroup& group : groups) {
        // Each map must hold channelCount entries: the stride adds up the counts, while Interleave
        // moves from group to group by the maps' sizes.
        mGroups.push_back({group.silent, LayoutForCount(group.channelCount).moduleChannelAt});
        mChannels += static_cast<std::size_t>(group.channelCount);
    }
}

void GroupsInterleaving::Interleave(std::span<clip::ClipSource* const> sources, int64_t start,
                                    uint32_t count, std::vector<int32_t>& codes) const {
    codes.resize(mChannels * count);
    std::size_t first = 0;  // the group's first channel
    for (std::size_t g = 0; g < mGroups.size(); ++g) {
        const std::vector<int>& moduleChannelAt = mGroups[g].moduleChannelAt;
        // An empty span stands for silence, so a silent group's source is never touched.
        const std::span<const std::vector<float>> module =
            mGroups[g].silent ? std::span<const std::vector<float>>()
                              : sources[g]->Audio(start, count);
        for (std::size_t c = 0; c < moduleChannelAt.size(); ++c) {
            // Points at this channel's first code; later samples follow mChannels apart. With
            // groups of 2 and 6 channels, the second group's channel 1 at sample 2 lands at 2 + 1
            // + 2 × 8 = 19.
            int32_t* out = codes.data() + first + c;
            if (module.empty()) {
                // Zeros must be written out, as `codes` may still hold the previous span.
                for (std::size_t sample = 0; sample < count; ++sample) out[sample * mChannels] = 0;
                continue;
            }
            // The map takes a channel's place in the file to its place in the module's audio,
            // where the order can differ.
            const std::vector<float>& in = module[static_cast<std::size_t>(moduleChannelAt[c])];
            for (std::size_t sample = 0; sample < count; ++sample) {
                out[sample * mChannels] = media::ToPcmCode(in[sample], kLeaderPcmBits);
            }
        }
        first += moduleChannelAt.size();
    }
}

}  // namespace barsandtone::leader
