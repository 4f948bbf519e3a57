// Line-ups side by side in one recording, as a multi-track delivery carries
// them, each found as a group of its own; a channel that sounds and that no
// line-up explains is unjudged, never taken into a group as if it carried one.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Lineup/Sound/ChannelGroups.h"
#include "Lineup/Sound/Survey.h"
#include "SyntheticRecording.h"

namespace {

using barsandtone::lineup::ChannelGroups;
using barsandtone::lineup::FindChannelGroups;
using barsandtone::lineup::SequenceId;
using barsandtone::lineup::Survey;

constexpr double kSeconds = 32.0;

// Takes the whole interleaved recording in a single Add. Finish has to come after it, as its
// result is what the grouping works on.
ChannelGroups Groups(const std::vector<float>& samples, int channels) {
    Survey survey({48000.0, channels}, 30.0);
    survey.Add(samples);
    return FindChannelGroups(survey.Finish());
}

std::vector<float> Stereo() {
    return lineuptests::Render(lineuptests::EbuStereo(1000.0, kSeconds));
}

std::vector<float> Blits() {
    return lineuptests::Render(lineuptests::Blits(kSeconds));
}

// A tone at -18 dBFS on `channels` channels; 0 Hz: silence.
std::vector<float> Tone(int channels, double hz = 1000.0) {
    // With 0 Hz the burst list stays empty, so the same call renders silence of the same length as
    // the other signals.
    lineuptests::Synthetic s{48000.0, channels, 0.0, kSeconds, 0.0, {}};
    if (hz > 0.0) {
        for (int c = 0; c < channels; ++c) s.bursts.push_back({c, 0.0, kSeconds, hz, 0.125});
    }
    return lineuptests::Render(s);
}

std::vector<float> Noise(int channels) {
    // That is 48000 * 32 = 1536000 values for each channel.
    std::vector<float> samples(static_cast<std::size_t>(48000 * kSeconds) *
                               static_cast<std::size_t>(channels));
    lineuptests::AddNoise(samples, 0.2, 7);
    return samples;
}

// The channels are places in the file, counted from 0, and are compared as a list, so their order
// matters as well as their number.
struct Expected {
    std::vector<int> channels;
    SequenceId sequence;
};

// An unjudged entry is a channel's place with a flag. In the cases below the flag is true for a
// silent channel and false for one carrying noise.
struct GroupCase {
    const char* name;
    std::vector<float> samples;
    int channels;
    std::vector<Expected> groups;
    std::vector<barsandtone::lineup::UnjudgedChannel> unjudged;
};

TEST(ChannelGroups, EachLineUpIsAGroupAndNothingUnexplainedIsTaken) {
    // One value per sample makes this a single channel, to be put beside others as a track of its
    // own.
    const std::vector<float> silence(static_cast<std::size_t>(48000 * kSeconds), 0.0f);
    // An unjudged channel is still listed in the channels of the group before it: with BLITS on 0
    // to 5 and a dead track on 6, the group reads 0 to 6 and 6 is also in the unjudged list. The
    // stereo ident after it starts a new group at 7. A silent channel that the sequence itself
    // accounts for, as in the last case, stays out of the unjudged list.
    const GroupCase cases[] = {
        {"stereo ident beside BLITS",
         lineuptests::SideBySide(Stereo(), 2, Blits(), 6),
         8,
         {{{0, 1}, SequenceId::kEbuStereo1000}, {{2, 3, 4, 5, 6, 7}, SequenceId::kBlits}},
         {}},
        {"BLITS beside a stereo ident",
         lineuptests::SideBySide(Blits(), 6, Stereo(), 2),
         8,
         {{{0, 1, 2, 3, 4, 5}, SequenceId::kBlits}, {{6, 7}, SequenceId::kEbuStereo1000}},
         {}},
        {"one BLITS is one group", Blits(), 6, {{{0, 1, 2, 3, 4, 5}, SequenceId::kBlits}}, {}},
        {"four stereo pairs of tone are one steady tone",
         Tone(8),
         8,
         {{{0, 1, 2, 3, 4, 5, 6, 7}, SequenceId::kSteadyTone}},
         {}},
        {"a dead track between BLITS and a stereo ident is unjudged",
         lineuptests::SideBySide(lineuptests::SideBySide(Blits(), 6, silence, 1), 7, Stereo(), 2),
         9,
         {{{0, 1, 2, 3, 4, 5, 6}, SequenceId::kBlits}, {{7, 8}, SequenceId::kEbuStereo1000}},
         {{6, true}}},
        {"a lone track of noise beside BLITS is unjudged",
         lineuptests::SideBySide(Blits(), 6, Noise(1), 1),
         7,
         {{{0, 1, 2, 3, 4, 5, 6}, SequenceId::kBlits}},
         {{6, false}}},
        {"two silent tracks beside BLITS are unjudged",
         lineuptests::SideBySide(Blits(), 6, Tone(2, 0.0), 2),
         8,
         {{{0, 1, 2, 3, 4, 5, 6, 7}, SequenceId::kBlits}},
         {{6, true}, {7, true}}},
        {"a silent channel of a stereo ident is its missing channel, not unjudged",
         lineuptests::SideBySide(
             lineuptests::Render(lineuptests::Synthetic{
                 48000.0, 1, 3.0, kSeconds, 0.0, {{0, 0.0, 2.75, 1000.0, 0.125}}}),
             1, Tone(1, 0.0), 1),
         2,
         {{{0, 1}, SequenceId::kEbuStereo1000}},
         {}},
    };
    for (const GroupCase& c : cases) {
        const ChannelGroups found = Groups(c.samples, c.channels);
        // The count is asserted before the loop indexes found.groups by the expected size. A
        // mismatch ends the whole test, so the cases after it are not run.
        ASSERT_EQ(found.groups.size(), c.groups.size()) << c.name;
        for (std::size_t g = 0; g < c.groups.size(); ++g) {
            EXPECT_EQ(found.groups[g].channels, c.groups[g].channels) << c.name << " group " << g;
            EXPECT_EQ(found.groups[g].recognition.sequence, c.groups[g].sequence)
                << c.name << " group " << g;
        }
        EXPECT_EQ(found.unjudged, c.unjudged) << c.name;
    }
}

// Each group's recognition is its own: its channels carry the group's
// sequence from its first, whatever their places in the file.
TEST(ChannelGroups, AGroupsChannelsCarryItsSequenceInOrder) {
    // The stereo ident takes channels 0 and 1 of the file and BLITS takes 2 to 7, so groups[1] is
    // a group that does not begin at the file's first channel.
    const ChannelGroups found = Groups(lineuptests::SideBySide(Stereo(), 2, Blits(), 6), 8);
    ASSERT_EQ(found.groups.size(), 2u);
    const auto& blits = found.groups[1].recognition.carries;
    ASSERT_EQ(blits.size(), 6u);
    // Entries are counted within the group and not within the file: channel 2 of the file is entry
    // 0 here and carries signal 0, and channel 7 is entry 5.
    for (int m = 0; m < 6; ++m) EXPECT_EQ(blits[static_cast<std::size_t>(m)], m) << m;
    const auto& stereo = found.groups[0].recognition.carries;
    ASSERT_EQ(stereo.size(), 2u);
    EXPECT_EQ(stereo[0], 0);
    EXPECT_EQ(stereo[1], 1);
}

}  // namespace
