#include "EbuStereoIdent.h"

#include <array>

#include "IdentTimeline.h"

namespace {

constexpr FrameRate kCycle{762048000000};  // 3 s
constexpr FrameRate kSlot{63504000000};    // 0.25 s
constexpr float kLevel = 0.125f;

// Channel 0; a piece runs to the end of its row. Channel 1 carries the tone
// throughout.
// clang-format off
constexpr std::array<TimelineRow, 2> Channel0Rows(float frequency) {
    return {{
        // slots  Hz         level   sounding       silent
        {0,  10, frequency, kLevel, Channels({0}), kNoChannels},   // 0 to 2.75 s
        {11, 11, 0.0f,      0.0f,   kNoChannels,   Channels({0})}, // 2.75 to 3 s
    }};
}
// clang-format on
static_assert(CoversCycle(Channel0Rows(1000.0f), kCycle, kSlot));

}  // namespace

void RenderEbuStereoIdent(FrameRate rate, TickTime start, float frequency, float* const* buffers,
                          int32_t channelCount, int64_t count, bool fillConstant) {
    const auto rows = Channel0Rows(frequency);
    const std::array<SteadyChannel, 1> steady{{{1, frequency, kLevel}}};
    const IdentTimeline timeline{kCycle, kSlot, PieceEnd::kRun, rows, steady};
    RenderIdentTimeline(timeline, rate, start, buffers, channelCount, count, fillConstant);
}
