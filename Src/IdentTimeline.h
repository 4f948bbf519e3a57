#pragma once

// An identification sequence as data: a cycle of equal slots repeated from
// media time 0, a row per run of slots saying which channels sound (and at
// what frequency and level) and which are silent, and the channels that carry
// one tone through the whole request. One piece loop walks every such table.

#include <cstdint>
#include <initializer_list>
#include <span>

#include "SineKernel.h"

// A set of channel indices, bit i for channel i.
using ChannelMask = uint32_t;

constexpr ChannelMask Channels(std::initializer_list<int32_t> channels) {
    ChannelMask mask = 0;
    for (int32_t channel : channels) mask |= ChannelMask{1} << channel;
    return mask;
}
inline constexpr ChannelMask kNoChannels = 0;

// Slots firstSlot to lastSlot of every cycle.
struct TimelineRow {
    int32_t firstSlot;
    int32_t lastSlot;
    float frequency;     // Hz, of the tone on `tone`
    float amplitude;     // linear
    ChannelMask tone;    // rendered once, copied to the rest in ascending order
    ChannelMask silent;  // 0.0
};

// A channel that carries one tone for the whole request, rendered in one span
// from the request's start after the slots are written.
struct SteadyChannel {
    int32_t channel;
    float frequency;  // Hz
    float amplitude;  // linear
};

// Where a piece ends at the latest: with its slot, or with its row's run.
enum class PieceEnd { kSlot, kRun };

struct IdentTimeline {
    FrameRate cycle;
    FrameRate slot;
    PieceEnd pieceEnd;
    std::span<const TimelineRow> rows;  // in slot order, covering the cycle
    std::span<const SteadyChannel> steadyChannels;
};

// True when the rows follow each other from slot 0 without gap or overlap and
// fill the cycle exactly, and no channel is both sounding and silent.
constexpr bool CoversCycle(std::span<const TimelineRow> rows, FrameRate cycle, FrameRate slot) {
    int32_t next = 0;
    for (const TimelineRow& row : rows) {
        if (row.firstSlot != next || row.lastSlot < row.firstSlot) return false;
        if ((row.tone & row.silent) != 0) return false;
        next = row.lastSlot + 1;
    }
    return cycle.TicksPerFrame() % slot.TicksPerFrame() == 0 &&
           next == cycle.TicksPerFrame() / slot.TicksPerFrame();
}

// Writes `count` samples from `start` on the timeline's channels that lie
// below channelCount, and on no others. Without a signal rate every such
// channel receives 0.0.
void RenderIdentTimeline(const IdentTimeline& timeline, FrameRate rate, TickTime start,
                         float* const* buffers, int32_t channelCount, int64_t count, ToneFill fill);
