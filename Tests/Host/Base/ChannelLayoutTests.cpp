// The channel layouts of files: the speaker masks, the 5.1 order and the
// channel names.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Base/ChannelLayout.h"

namespace {

using barsandtone::ChannelLayout;
using barsandtone::ChannelNames;
using barsandtone::LayoutForCount;
using barsandtone::SpeakerCount;

TEST(ChannelLayout, FivePointOneIsReorderedIntoFileOrder) {
    const ChannelLayout layout = LayoutForCount(6);
    EXPECT_EQ(layout.speakerMask, 0x3Fu);
    // File order L R C LFE Ls Rs from the module's L R Ls Rs C LFE.
    EXPECT_EQ(layout.moduleChannelAt, (std::vector<int>{0, 1, 4, 5, 2, 3}));
}

struct SpeakerLayout {
    int32_t channels;
    uint32_t mask;
    std::vector<int> moduleChannelAt;
};

TEST(ChannelLayout, EachCountHasItsMaskAndOtherCountsNone) {
    const SpeakerLayout kLayouts[] = {
        {1, 0x4, {0}},
        {2, 0x3, {0, 1}},
        {3, 0x0, {0, 1, 2}},
        {4, 0x0, {0, 1, 2, 3}},
        {6, 0x3F, {0, 1, 4, 5, 2, 3}},
        {8, 0x63F, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const SpeakerLayout& expected : kLayouts) {
        const ChannelLayout layout = LayoutForCount(expected.channels);
        EXPECT_EQ(layout.speakerMask, expected.mask) << expected.channels;
        EXPECT_EQ(layout.moduleChannelAt, expected.moduleChannelAt) << expected.channels;
        // A mask names at most one speaker a channel.
        EXPECT_LE(SpeakerCount(layout.speakerMask), expected.channels);
    }
    EXPECT_EQ(LayoutForCount(32).speakerMask, 0u);
}

TEST(ChannelLayout, ChannelNamesFollowTheMaskThenNumbers) {
    using Names = std::vector<std::string>;
    EXPECT_EQ(ChannelNames(LayoutForCount(6)), (Names{"L", "R", "C", "LFE", "Ls", "Rs"}));
    EXPECT_EQ(ChannelNames(LayoutForCount(2)), (Names{"L", "R"}));
    EXPECT_EQ(ChannelNames(LayoutForCount(8)),
              (Names{"L", "R", "C", "LFE", "Ls", "Rs", "Lss", "Rss"}));
    EXPECT_EQ(ChannelNames(LayoutForCount(3)), (Names{"1", "2", "3"}));
    // A chosen mask of fewer speakers than channels: the rest are numbered.
    ChannelLayout layout = LayoutForCount(4);
    layout.speakerMask = 0x204;
    EXPECT_EQ(ChannelNames(layout), (Names{"C", "Lss", "3", "4"}));
}

}  // namespace
