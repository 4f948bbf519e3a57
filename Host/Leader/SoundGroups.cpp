#include "Leader/SoundGroups.h"

#include <algorithm>

#include "Base/ChannelLayout.h"
#include "Media/PcmSamples.h"

namespace barsandtone::leader {
namespace {

constexpr int kLeaderPcmBits = 24;

}  // namespace

std::string LayoutName(int32_t channelCount) {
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
    if (group.silent) return "silence";
    return clip::AudioKind(settings.record) + clip::AudioContent(settings.record);
}

std::vector<std::string> GroupChannelSpans(std::span<const SoundGroup> groups) {
    std::vector<std::string> spans;
    int32_t first = 1;
    for (const SoundGroup& group : groups) {
        const int32_t last = first + group.channelCount - 1;
        std::string span = std::to_string(first);
        if (last != first) span.append("-").append(std::to_string(last));
        spans.push_back(std::move(span));
        first = last + 1;
    }
    return spans;
}

void InterleaveGroups(std::span<const SoundGroup> groups,
                      std::span<clip::ClipSource* const> sources, int64_t start, uint32_t count,
                      std::vector<int32_t>& codes) {
    std::size_t total = 0;
    for (const SoundGroup& group : groups) total += static_cast<std::size_t>(group.channelCount);
    codes.resize(total * count);
    std::vector<int32_t> groupCodes;
    std::size_t first = 0;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const auto channels = static_cast<std::size_t>(groups[g].channelCount);
        if (groups[g].silent) {
            for (std::size_t sample = 0; sample < count; ++sample) {
                std::fill_n(codes.begin() + static_cast<std::ptrdiff_t>(sample * total + first),
                            channels, 0);
            }
            first += channels;
            continue;
        }
        media::InterleavePcm(sources[g]->Audio(start, count), count,
                             LayoutForCount(groups[g].channelCount).moduleChannelAt, kLeaderPcmBits,
                             groupCodes);
        for (std::size_t sample = 0; sample < count; ++sample) {
            std::copy_n(groupCodes.begin() + static_cast<std::ptrdiff_t>(sample * channels),
                        channels,
                        codes.begin() + static_cast<std::ptrdiff_t>(sample * total + first));
        }
        first += channels;
    }
}

}  // namespace barsandtone::leader
