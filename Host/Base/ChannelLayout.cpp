#include "Base/ChannelLayout.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <numeric>
#include <span>
#include <string_view>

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

// Speaker mask bits of the surround pairs.
constexpr int kBackLeft = 4, kBackRight = 5, kSideLeft = 9, kSideRight = 10;

bool Has(const std::vector<int>& bits, int bit) {
    return std::find(bits.begin(), bits.end(), bit) != bits.end();
}

// The layouts with names, one for each count they have.
struct NamedLayout {
    std::string_view name;  // as --channels takes it
    std::span<const Speaker> speakers;
};
constexpr NamedLayout kNamedLayouts[] = {
    {"mono", kMono},
    {"stereo", kStereo},
    {"5.1", kFivePointOne},
    {"7.1", kSevenPointOne},
};

ChannelLayout FromSpeakers(const NamedLayout& named) {
    ChannelLayout layout;
    for (const Speaker& speaker : named.speakers) {
        layout.speakerMask |= speaker.maskBit;
        layout.moduleChannelAt.push_back(speaker.moduleChannel);
    }
    return layout;
}

}  // namespace

ChannelLayout LayoutForCount(int32_t channelCount) {
    for (const NamedLayout& named : kNamedLayouts) {
        if (static_cast<int32_t>(named.speakers.size()) == channelCount) return FromSpeakers(named);
    }
    ChannelLayout layout;
    layout.moduleChannelAt.resize(static_cast<std::size_t>(channelCount > 0 ? channelCount : 0));
    std::iota(layout.moduleChannelAt.begin(), layout.moduleChannelAt.end(), 0);
    return layout;
}

std::optional<int32_t> ChannelCountNamed(std::string_view name) {
    for (const NamedLayout& named : kNamedLayouts) {
        if (named.name == name) return static_cast<int32_t>(named.speakers.size());
    }
    return std::nullopt;
}

int SpeakerCount(uint32_t speakerMask) {
    return std::popcount(speakerMask);
}

std::string SpeakerName(int maskBit) {
    const bool named = maskBit >= 0 && maskBit < static_cast<int>(std::size(kSpeakerNames));
    return named ? kSpeakerNames[maskBit] : "";
}

std::vector<std::string> ChannelNames(const ChannelLayout& layout) {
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

std::vector<std::string> UsualChannelNames(int channelCount) {
    if (channelCount == 1 || channelCount == 2 || channelCount == 6) {
        return ChannelNames(LayoutForCount(channelCount));
    }
    return std::vector<std::string>(static_cast<std::size_t>(std::max(channelCount, 0)));
}

std::vector<std::string> SpeakerNamesOfBits(const std::vector<int>& maskBits) {
    const bool sideSurrounds = !Has(maskBits, kBackLeft) && !Has(maskBits, kBackRight);
    std::vector<std::string> names;
    for (int bit : maskBits) {
        if (sideSurrounds && bit == kSideLeft) bit = kBackLeft;
        if (sideSurrounds && bit == kSideRight) bit = kBackRight;
        names.push_back(bit >= 0 ? SpeakerName(bit) : "");
    }
    return names;
}

}  // namespace barsandtone
