#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace fuzz {

// The identification sequences as the fuzz target expects to hear them, kept
// here rather than taken from the module so that the module's tables are
// checked, not repeated: each a cycle of slots counted from media time 0, and
// for every run of slots the channels that sound and their amplitude. A
// channel that does not sound holds exactly 0.0.

struct SlotRun {
    int32_t firstSlot;
    int32_t lastSlot;
    uint32_t sounding;  // bit c: channel c carries a tone
    float amplitude;
};

struct IdentTimeline {
    int32_t channels;  // the leading channels the sequence writes
    int64_t cycleTicks;
    int64_t slotTicks;
    double highestHz;  // the highest tone, which drifts fastest
    std::span<const SlotRun> runs;
};

inline constexpr float kIdentLevel = 0.125f;
inline constexpr float kBlitsAllLevel = 0.0625f;

// clang-format off
inline constexpr SlotRun kEbuStereoRuns[] = {
    { 0, 10, 0b11, kIdentLevel},
    {11, 11, 0b10, kIdentLevel},  // channel 0 falls silent
};

// Channel 5 carries its 80 Hz tone in every slot.
inline constexpr SlotRun kEbuMultichannelRuns[] = {
    { 0,  5, 0b111111, kIdentLevel},
    { 6,  6, 0b100000, kIdentLevel},
    { 7,  7, 0b100001, kIdentLevel},  // channel 0 alone
    { 8,  8, 0b100000, kIdentLevel},
    { 9,  9, 0b110000, kIdentLevel},  // channel 4 alone
    {10, 10, 0b100000, kIdentLevel},
    {11, 11, 0b100010, kIdentLevel},  // channel 1 alone
    {12, 12, 0b100000, kIdentLevel},
    {13, 13, 0b101000, kIdentLevel},  // channel 3 alone
    {14, 14, 0b100000, kIdentLevel},
    {15, 15, 0b100100, kIdentLevel},  // channel 2 alone
    {16, 17, 0b100000, kIdentLevel},
    {18, 23, 0b111111, kIdentLevel},
};

inline constexpr SlotRun kBlitsRuns[] = {
    {  0,   5, 0b000001, kIdentLevel},
    {  6,   7, 0b000000, kIdentLevel},
    {  8,  13, 0b000010, kIdentLevel},
    { 14,  15, 0b000000, kIdentLevel},
    { 16,  21, 0b010000, kIdentLevel},
    { 22,  23, 0b000000, kIdentLevel},
    { 24,  29, 0b100000, kIdentLevel},
    { 30,  31, 0b000000, kIdentLevel},
    { 32,  37, 0b000100, kIdentLevel},
    { 38,  39, 0b000000, kIdentLevel},
    { 40,  45, 0b001000, kIdentLevel},
    { 46,  47, 0b000000, kIdentLevel},
    { 48,  57, 0b000011, kIdentLevel},
    { 58,  60, 0b000010, kIdentLevel},  // channel 0 interrupted
    { 61,  63, 0b000011, kIdentLevel},
    { 64,  66, 0b000010, kIdentLevel},
    { 67,  69, 0b000011, kIdentLevel},
    { 70,  72, 0b000010, kIdentLevel},
    { 73,  75, 0b000011, kIdentLevel},
    { 76,  78, 0b000010, kIdentLevel},
    { 79,  98, 0b000011, kIdentLevel},
    { 99, 101, 0b000000, kIdentLevel},
    {102, 131, 0b111111, kBlitsAllLevel},
    {132, 133, 0b000000, kIdentLevel},
};

// By identifier format 0 to 3.
inline constexpr std::array<IdentTimeline, 4> kIdentTimelines{{
    {2,  762048000000, 63504000000, 1000.0, kEbuStereoRuns},        // EBU stereo, 1000 Hz
    {2,  762048000000, 63504000000,  400.0, kEbuStereoRuns},        // EBU stereo, 400 Hz
    {6, 3048192000000, 127008000000, 1000.0, kEbuMultichannelRuns},  // EBU multichannel
    {6, 3403814400000, 25401600000, 2000.0, kBlitsRuns},             // BLITS
}};
// clang-format on

// Every slot of each cycle lies in exactly one run, in order.
constexpr bool RunsCoverTheCycle(const IdentTimeline& timeline) {
    int32_t next = 0;
    for (const SlotRun& run : timeline.runs) {
        if (run.firstSlot != next || run.lastSlot < run.firstSlot) return false;
        next = run.lastSlot + 1;
    }
    return int64_t{next} * timeline.slotTicks == timeline.cycleTicks;
}
static_assert(RunsCoverTheCycle(kIdentTimelines[0]) && RunsCoverTheCycle(kIdentTimelines[1]) &&
              RunsCoverTheCycle(kIdentTimelines[2]) && RunsCoverTheCycle(kIdentTimelines[3]));

// The timeline of an identifier format, or null for a format that names none.
inline const IdentTimeline* IdentTimelineFor(int32_t identifierFormat) {
    if (identifierFormat < 0 || identifierFormat >= static_cast<int32_t>(kIdentTimelines.size()))
        return nullptr;
    return &kIdentTimelines[static_cast<std::size_t>(identifierFormat)];
}

// The run that sounds at a media time of 0 or later.
inline const SlotRun& RunAt(const IdentTimeline& timeline, int64_t tick) {
    const auto slot = static_cast<int32_t>(tick % timeline.cycleTicks / timeline.slotTicks);
    for (const SlotRun& run : timeline.runs) {
        if (slot <= run.lastSlot) return run;
    }
    return timeline.runs.back();
}

}  // namespace fuzz
