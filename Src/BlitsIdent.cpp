#include "BlitsIdent.h"

#include "IdentTimeline.h"

namespace {

constexpr FrameRate kCycle{3403814400000};  // 13.4 s
constexpr FrameRate kSlot{25401600000};     // 0.1 s
constexpr float kLevel = 0.125f;
constexpr float kLowLevel = 0.0625f;
constexpr ChannelMask kAll = Channels({0, 1, 2, 3, 4, 5});
constexpr ChannelMask kPair = Channels({0, 1});
constexpr ChannelMask kBesidePair = Channels({2, 3, 4, 5});

// All six channels; every piece ends with its slot.
// clang-format off
constexpr TimelineRow kRows[] = {
    // slots   Hz       level      sounding       silent
    {0,   5,   880.0f,  kLevel,    Channels({0}), Channels({1, 2, 3, 4, 5})}, //  0.0 to  0.6 s
    {6,   7,   0.0f,    0.0f,      kNoChannels,   kAll},                      //  0.6 to  0.8 s
    {8,   13,  880.0f,  kLevel,    Channels({1}), Channels({0, 2, 3, 4, 5})}, //  0.8 to  1.4 s
    {14,  15,  0.0f,    0.0f,      kNoChannels,   kAll},                      //  1.4 to  1.6 s
    {16,  21,  1320.0f, kLevel,    Channels({4}), Channels({0, 1, 2, 3, 5})}, //  1.6 to  2.2 s
    {22,  23,  0.0f,    0.0f,      kNoChannels,   kAll},                      //  2.2 to  2.4 s
    {24,  29,  88.5f,   kLevel,    Channels({5}), Channels({0, 1, 2, 3, 4})}, //  2.4 to  3.0 s
    {30,  31,  0.0f,    0.0f,      kNoChannels,   kAll},                      //  3.0 to  3.2 s
    {32,  37,  660.0f,  kLevel,    Channels({2}), Channels({0, 1, 3, 4, 5})}, //  3.2 to  3.8 s
    {38,  39,  0.0f,    0.0f,      kNoChannels,   kAll},                      //  3.8 to  4.0 s
    {40,  45,  660.0f,  kLevel,    Channels({3}), Channels({0, 1, 2, 4, 5})}, //  4.0 to  4.6 s
    {46,  47,  0.0f,    0.0f,      kNoChannels,   kAll},                      //  4.6 to  4.8 s
    {48,  57,  1000.0f, kLevel,    kPair,         kBesidePair},               //  4.8 to  5.8 s
    {58,  60,  1000.0f, kLevel,    Channels({1}), Channels({0, 2, 3, 4, 5})}, //  5.8 to  6.1 s
    {61,  63,  1000.0f, kLevel,    kPair,         kBesidePair},               //  6.1 to  6.4 s
    {64,  66,  1000.0f, kLevel,    Channels({1}), Channels({0, 2, 3, 4, 5})}, //  6.4 to  6.7 s
    {67,  69,  1000.0f, kLevel,    kPair,         kBesidePair},               //  6.7 to  7.0 s
    {70,  72,  1000.0f, kLevel,    Channels({1}), Channels({0, 2, 3, 4, 5})}, //  7.0 to  7.3 s
    {73,  75,  1000.0f, kLevel,    kPair,         kBesidePair},               //  7.3 to  7.6 s
    {76,  78,  1000.0f, kLevel,    Channels({1}), Channels({0, 2, 3, 4, 5})}, //  7.6 to  7.9 s
    {79,  98,  1000.0f, kLevel,    kPair,         kBesidePair},               //  7.9 to  9.9 s
    {99,  101, 0.0f,    0.0f,      kNoChannels,   kAll},                      //  9.9 to 10.2 s
    {102, 131, 2000.0f, kLowLevel, kAll,          kNoChannels},               // 10.2 to 13.2 s
    {132, 133, 0.0f,    0.0f,      kNoChannels,   kAll},                      // 13.2 to 13.4 s
};
// clang-format on
static_assert(CoversCycle(kRows, kCycle, kSlot));

constexpr IdentTimeline kTimeline{kCycle, kSlot, PieceEnd::kSlot, kRows, {}};

}  // namespace

void RenderBlitsIdent(FrameRate rate, TickTime start, float* const* buffers, int32_t channelCount,
                      int64_t count, ToneFill fill) {
    RenderIdentTimeline(kTimeline, rate, start, buffers, channelCount, count, fill);
}
