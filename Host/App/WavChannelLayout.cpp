#include "WavChannelLayout.h"

#include <bit>
#include <iterator>
#include <numeric>

namespace barsandtone {
namespace {

// One speaker of a known layout: the module channel that feeds it and its mask
// bit. Rows are in file order, the ascending bit order.
struct Speaker {
    int moduleChannel;
    uint32_t maskBit;
};

// clang-format off
constexpr Speaker kMono[] = {
    {0, 0x4}, // C
};
constexpr Speaker kStereo[] = {
    {0, 0x1}, // L
    {1, 0x2}, // R
};
constexpr Speaker kFivePointOne[] = {
    {0,  0x1}, // L
    {1,  0x2}, // R
    {4,  0x4}, // C
    {5,  0x8}, // LFE
    {2, 0x10}, // Ls (back left)
    {3, 0x20}, // Rs (back right)
};
constexpr Speaker kSevenPointOne[] = {
    {0,   0x1}, // L
    {1,   0x2}, // R
    {2,   0x4}, // C
    {3,   0x8}, // LFE
    {4,  0x10}, // Ls (back left)
    {5,  0x20}, // Rs (back right)
    {6, 0x200}, // Lss (side left)
    {7, 0x400}, // Rss (side right)
};

// The short names of the mask's speaker bits, from bit 0 up.
constexpr const char* kSpeakerNames[] = {
    "L",   "R",   "C",  "LFE", "Ls",  "Rs",  "Lc",  "Rc",  "Cs",
    "Lss", "Rss", "Tc", "Tfl", "Tfc", "Tfr", "Tbl", "Tbc", "Tbr",
};
// clang-format on

template <std::size_t N>
WavChannelLayout FromSpeakers(const Speaker (&speakers)[N]) {
    WavChannelLayout layout;
    for (const Speaker& speaker : speakers) {
        layout.speakerMask |= speaker.maskBit;
        layout.moduleChannelAt.push_back(speaker.moduleChannel);
    }
    return layout;
}

}  // namespace

WavChannelLayout WavLayoutFor(int32_t channelCount) {
    switch (channelCount) {
        case 1: return FromSpeakers(kMono);
        case 2: return FromSpeakers(kStereo);
        case 6: return FromSpeakers(kFivePointOne);
        case 8: return FromSpeakers(kSevenPointOne);
        default: break;
    }
    WavChannelLayout layout;
    layout.moduleChannelAt.resize(static_cast<std::size_t>(channelCount > 0 ? channelCount : 0));
    std::iota(layout.moduleChannelAt.begin(), layout.moduleChannelAt.end(), 0);
    return layout;
}

int SpeakerCount(uint32_t speakerMask) {
    return std::popcount(speakerMask);
}

std::string SpeakerName(int maskBit) {
    const bool named = maskBit >= 0 && maskBit < static_cast<int>(std::size(kSpeakerNames));
    return named ? kSpeakerNames[maskBit] : "";
}

std::vector<std::string> ChannelNames(const WavChannelLayout& layout) {
    std::vector<std::string> names;
    int bit = 0;
    for (std::size_t channel = 0; channel < layout.moduleChannelAt.size(); ++channel) {
        while (bit < 32 && (layout.speakerMask & (1u << bit)) == 0) ++bit;
        const bool named = bit < static_cast<int>(std::size(kSpeakerNames));
        names.push_back(named ? kSpeakerNames[bit] : std::to_string(channel + 1));
        ++bit;
    }
    return names;
}

}  // namespace barsandtone
