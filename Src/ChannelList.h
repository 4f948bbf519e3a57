#pragma once

#include <cstdint>
#include <numeric>
#include <vector>

#include "kelcore/SmallBlockAllocator.h"

// The channel indices that one step of a generator writes, in order: the first
// is rendered or cleared, each further one receives a copy of it. A list lives
// for one step; its storage comes from the small-block pool.
using ChannelList = std::vector<int32_t, kelcore::SmallBlockAllocator<int32_t>>;

// Channels 0 to count - 1; empty for a count of 0 or less.
inline ChannelList LeadingChannels(int32_t count) {
    ChannelList channels(count > 0 ? static_cast<std::size_t>(count) : 0);
    std::iota(channels.begin(), channels.end(), 0);
    return channels;
}
