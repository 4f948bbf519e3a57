/*
 * Renders a timeline table by walking the request piece by piece. Each piece takes the row that
 * its start time falls in and stops at the table's boundary or at the request's end, whichever
 * comes first. Steady channels follow, one span each. Channel sets stay bit masks, cut down to the
 * channels the caller has, and become index lists just before the buffers are touched.
 */
#include "IdentTimeline.h"

#include <algorithm>
#include <bit>

namespace {

ChannelMask ChannelsBelow(int32_t channelCount) {
    if (channelCount <= 0) return kNoChannels;
    // Shifting a 32-bit value by 32 or more is undefined, so a full mask is its own case; 6
    // channels give 63.
    if (channelCount >= 32) return ~kNoChannels;
    return (ChannelMask{1} << channelCount) - 1;
}

// In ascending order, as the sequences write them.
ChannelList ListOf(ChannelMask mask) {
    ChannelList channels;
    channels.reserve(static_cast<std::size_t>(std::popcount(mask)));
    for (int32_t channel = 0; mask != 0; ++channel, mask >>= 1)
        if (mask & 1) channels.push_back(channel);
    return channels;
}

ChannelMask AllChannels(const IdentTimeline& timeline) {
    ChannelMask mask = kNoChannels;
    for (const TimelineRow& row : timeline.rows) mask |= row.tone | row.silent;
    for (const SteadyChannel& steady : timeline.steadyChannels)
        mask |= ChannelMask{1} << steady.channel;
    return mask;
}

// The slot lies in [0, slots per cycle) because the cycle arithmetic floors.
const TimelineRow& RowOfSlot(const IdentTimeline& timeline, int64_t slot) {
    // Rows are in slot order, so the first one whose last slot reaches the slot contains it.
    for (const TimelineRow& row : timeline.rows)
        if (slot <= row.lastSlot) return row;
    return timeline.rows.back();
}

// Refers into the timeline's rows, which must outlive it.
struct Piece {
    const TimelineRow& row;
    TickTime boundary;  // where the piece ends at the latest
};

Piece PieceAt(const IdentTimeline& timeline, TickTime t) {
    const int64_t cycle = t.ToFrame64(timeline.cycle);
    const TickTime cycleStart = cycle * timeline.cycle;
    const int64_t slot = (t - cycleStart).ToFrame64(timeline.slot);
    const TimelineRow& row = RowOfSlot(timeline, slot);
    // For a row of slots 2 to 4 and a time in slot 3, kSlot ends the piece where slot 4 starts and
    // kRun where slot 5 starts.
    const int64_t endSlot = timeline.pieceEnd == PieceEnd::kSlot ? slot + 1 : row.lastSlot + 1;
    return {row, cycleStart + endSlot * timeline.slot};
}

void WriteRow(const TimelineRow& row, ChannelMask reachable, FrameRate rate, TickTime t,
              float* const* buffers, int64_t offset, int64_t count, ToneFill fill) {
    // Masking first keeps every listed index below channelCount, so no buffer pointer past the
    // caller's array is read.
    RenderToneOnChannels(rate, ListOf(row.tone & reachable), t, row.frequency, row.amplitude,
                         buffers, offset, count, fill);
    SilenceChannels(ListOf(row.silent & reachable), buffers, offset, count);
}

}  // namespace

void RenderIdentTimeline(const IdentTimeline& timeline, FrameRate rate, TickTime start,
                         float* const* buffers, int32_t channelCount, int64_t count,
                         ToneFill fill) {
    if (count <= 0) return;
    const ChannelMask reachable = ChannelsBelow(channelCount);
    if (!IsSignalRate(rate)) {
        SilenceChannels(ListOf(AllChannels(timeline) & reachable), buffers, 0, count);
        return;
    }
    const TickTime requestEnd = start + count * rate;
    for (int64_t offset = 0; offset < count;) {
        const TickTime t = start + offset * rate;
        const Piece piece = PieceAt(timeline, t);
        // The clamp matters only where wrapped tick arithmetic has made the
        // times meaningless: the loop still advances and ends exactly at count.
        const int64_t n = std::clamp(PieceLength(rate, t, piece.boundary, requestEnd), int64_t{1},
                                     count - offset);
        WriteRow(piece.row, reachable, rate, t, buffers, offset, n, fill);
        offset += n;
    }
    // These channels ignore the piece boundaries, so their tone is rendered in one call from the
    // request's start.
    for (const SteadyChannel& steady : timeline.steadyChannels) {
        if ((reachable & (ChannelMask{1} << steady.channel)) == 0) continue;
        RenderTone(rate, start, steady.frequency, steady.amplitude, buffers[steady.channel], count,
                   fill);
    }
}
