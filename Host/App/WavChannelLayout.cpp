#include "WavChannelLayout.h"

#include <sndfile.h>

#include <numeric>

namespace barsandtone {
namespace {

// One speaker of a known layout: the module channel that feeds it, its libsndfile
// position and its mask bit. Rows are in file order, the ascending bit order.
struct Speaker {
    int moduleChannel;
    int sndfilePosition;
    uint32_t maskBit;
};

// clang-format off
constexpr Speaker kMono[] = {
    {0, SF_CHANNEL_MAP_CENTER, 0x4},
};
constexpr Speaker kStereo[] = {
    {0,  SF_CHANNEL_MAP_LEFT, 0x1},
    {1, SF_CHANNEL_MAP_RIGHT, 0x2},
};
constexpr Speaker kFivePointOne[] = {
    {0,       SF_CHANNEL_MAP_LEFT,  0x1}, // L
    {1,      SF_CHANNEL_MAP_RIGHT,  0x2}, // R
    {4,     SF_CHANNEL_MAP_CENTER,  0x4}, // C
    {5,        SF_CHANNEL_MAP_LFE,  0x8}, // LFE
    {2,  SF_CHANNEL_MAP_REAR_LEFT, 0x10}, // Ls
    {3, SF_CHANNEL_MAP_REAR_RIGHT, 0x20}, // Rs
};
// clang-format on

template <std::size_t N>
WavChannelLayout FromSpeakers(const Speaker (&speakers)[N]) {
    WavChannelLayout layout;
    for (const Speaker& speaker : speakers) {
        layout.speakerMask |= speaker.maskBit;
        layout.moduleChannelAt.push_back(speaker.moduleChannel);
        layout.sndfilePositions.push_back(speaker.sndfilePosition);
    }
    return layout;
}

}  // namespace

WavChannelLayout WavLayoutFor(int32_t channelCount) {
    switch (channelCount) {
        case 1: return FromSpeakers(kMono);
        case 2: return FromSpeakers(kStereo);
        case 6: return FromSpeakers(kFivePointOne);
        default: break;
    }
    WavChannelLayout layout;
    layout.moduleChannelAt.resize(static_cast<std::size_t>(channelCount > 0 ? channelCount : 0));
    std::iota(layout.moduleChannelAt.begin(), layout.moduleChannelAt.end(), 0);
    return layout;
}

}  // namespace barsandtone
