#include "EbuStereoIdent.h"

#include "IdentTimeline.h"

namespace {

constexpr FrameRate kCycle{762048000000};  // 3 s
constexpr FrameRate kSlot{63504000000};    // 0.25 s
constexpr float kLevel = 0.125f;

// The sequence with a tone of kHz. Channel 0 by the rows, a piece running to
// the end of its row; channel 1 carries the tone throughout.
template <int kHz>
struct EbuStereo {
    static constexpr float kFrequency = kHz;

    // clang-format off
    static constexpr TimelineRow kRows[] = {
        // slots  Hz          level   sounding       silent
        {0,  10, kFrequency, kLevel, Channels({0}), kNoChannels},   // 0 to 2.75 s
        {11, 11, 0.0f,       0.0f,   kNoChannels,   Channels({0})}, // 2.75 to 3 s
    };
    // clang-format on
    static_assert(CoversCycle(kRows, kCycle, kSlot));

    static constexpr SteadyChannel kSteady[] = {{1, kFrequency, kLevel}};  // the whole request

    static constexpr IdentTimeline kTimeline{kCycle, kSlot, PieceEnd::kRun, kRows, kSteady};
};

}  // namespace

void RenderEbuStereo1000Ident(FrameRate rate, TickTime start, float* const* buffers,
                              int32_t channelCount, int64_t count, ToneFill fill) {
    RenderIdentTimeline(EbuStereo<1000>::kTimeline, rate, start, buffers, channelCount, count,
                        fill);
}

void RenderEbuStereo400Ident(FrameRate rate, TickTime start, float* const* buffers,
                             int32_t channelCount, int64_t count, ToneFill fill) {
    RenderIdentTimeline(EbuStereo<400>::kTimeline, rate, start, buffers, channelCount, count, fill);
}
