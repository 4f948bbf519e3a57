#include "EbuMultichannelIdent.h"

#include "IdentTimeline.h"

namespace {

constexpr FrameRate kCycle{3048192000000};  // 12 s
constexpr FrameRate kSlot{127008000000};    // 0.5 s
constexpr float kTone = 1000.0f;
constexpr float kLevel = 0.125f;
constexpr ChannelMask kFront = Channels({0, 1, 2, 3, 4});

// Channels 0 to 4; every piece ends with its slot.
// clang-format off
constexpr TimelineRow kRows[] = {
    // slots  Hz     level   sounding       silent
    {0,  5,  kTone, kLevel, kFront,        kNoChannels},           //  0.0 to  3.0 s
    {6,  6,  0.0f,  0.0f,   kNoChannels,   kFront},                //  3.0 to  3.5 s
    {7,  7,  kTone, kLevel, Channels({0}), Channels({1, 2, 3, 4})}, //  3.5 to  4.0 s
    {8,  8,  0.0f,  0.0f,   kNoChannels,   kFront},                //  4.0 to  4.5 s
    {9,  9,  kTone, kLevel, Channels({4}), Channels({0, 1, 2, 3})}, //  4.5 to  5.0 s
    {10, 10, 0.0f,  0.0f,   kNoChannels,   kFront},                //  5.0 to  5.5 s
    {11, 11, kTone, kLevel, Channels({1}), Channels({0, 2, 3, 4})}, //  5.5 to  6.0 s
    {12, 12, 0.0f,  0.0f,   kNoChannels,   kFront},                //  6.0 to  6.5 s
    {13, 13, kTone, kLevel, Channels({3}), Channels({0, 1, 2, 4})}, //  6.5 to  7.0 s
    {14, 14, 0.0f,  0.0f,   kNoChannels,   kFront},                //  7.0 to  7.5 s
    {15, 15, kTone, kLevel, Channels({2}), Channels({0, 1, 3, 4})}, //  7.5 to  8.0 s
    {16, 17, 0.0f,  0.0f,   kNoChannels,   kFront},                //  8.0 to  9.0 s
    {18, 23, kTone, kLevel, kFront,        kNoChannels},           //  9.0 to 12.0 s
};
// clang-format on
static_assert(CoversCycle(kRows, kCycle, kSlot));

constexpr SteadyChannel kSteady[] = {{5, 80.0f, kLevel}};  // the whole request

constexpr IdentTimeline kTimeline{kCycle, kSlot, PieceEnd::kSlot, kRows, kSteady};

}  // namespace

void RenderEbuMultichannelIdent(FrameRate rate, TickTime start, float* const* buffers,
                                int32_t channelCount, int64_t count, ToneFill fill) {
    RenderIdentTimeline(kTimeline, rate, start, buffers, channelCount, count, fill);
}
