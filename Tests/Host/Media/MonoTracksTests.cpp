// The leader writer's sound as one mono stream a channel: every container
// holds one stream a channel, in the file's channel order, each labelled
// where the muxer allows, and every sample in its own stream.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "Media/LeaderWriter.h"
#include "OutsideTools.h"
#include "ScratchFolder.h"

namespace {

using namespace barsandtone::media;
namespace fs = std::filesystem;

struct TrackCase {
    Container container;
    const char* extension;
    int32_t channels;
    // Per track, what ffprobe says of its layout and its title.
    std::vector<std::string> layouts;
    std::vector<std::string> titles;
    // The sound's groups (LeaderStreams::channelGroups); empty: one.
    std::vector<int32_t> groups = {};
};

void PrintTo(const TrackCase& c, std::ostream* out) {
    *out << c.channels << " channels in " << c.extension;
    for (const int32_t group : c.groups) *out << " " << group;
}

// FFmpeg's QuickTime muxer writes a channel label a track (FFmpeg calls the
// surrounds BL BR, a lone C "mono"); its Matroska muxer a track name; its
// MXF muxer neither.
const TrackCase kCases[] = {
    {Container::kQuickTime,
     ".mov",
     6,
     {"1 channels (FL)", "1 channels (FR)", "mono", "1 channels (LFE)", "1 channels (BL)",
      "1 channels (BR)"},
     {"", "", "", "", "", ""}},
    {Container::kMxf,
     ".mxf",
     6,
     {"unknown", "unknown", "unknown", "unknown", "unknown", "unknown"},
     {"", "", "", "", "", ""}},
    {Container::kMatroska,
     ".mkv",
     6,
     {"unknown", "unknown", "unknown", "unknown", "unknown", "unknown"},
     {"L", "R", "C", "LFE", "Ls", "Rs"}},
    {Container::kQuickTime, ".mov", 2, {"1 channels (FL)", "1 channels (FR)"}, {"", ""}},
    {Container::kMatroska, ".mkv", 3, {"unknown", "unknown", "unknown"}, {"1", "2", "3"}},
    // A stereo pair then 5.1: each track labelled as its group's layout names it.
    {Container::kQuickTime,
     ".mov",
     8,
     {"1 channels (FL)", "1 channels (FR)", "1 channels (FL)", "1 channels (FR)", "mono",
      "1 channels (LFE)", "1 channels (BL)", "1 channels (BR)"},
     {"", "", "", "", "", "", "", ""},
     {2, 6}},
    {Container::kMatroska,
     ".mkv",
     8,
     {"unknown", "unknown", "unknown", "unknown", "unknown", "unknown", "unknown", "unknown"},
     {"L", "R", "L", "R", "C", "LFE", "Ls", "Rs"},
     {2, 6}},
    {Container::kMatroska, ".mkv", 3, {"unknown", "unknown", "unknown"}, {"C", "L", "R"}, {1, 2}},
};

class MonoTracks : public testing::TestWithParam<TrackCase> {
  protected:
    void SetUp() override { fs::create_directories(mFolder); }
    void TearDown() override { fs::remove_all(mFolder); }

    fs::path mFolder = hosttests::ScratchFolder();
};

// A different full-range code for each sample of each channel.
int32_t Code(int64_t sample, int channel) {
    return static_cast<int32_t>((sample * 7919 + channel * 1000003) % (1 << 24)) - (1 << 23);
}

TEST_P(MonoTracks, HoldEachChannelInItsOwnStreamInOrder) {
    const TrackCase& c = GetParam();
    LeaderStreams streams;
    streams.container = c.container;
    streams.codec = FormatOf(c.container).codecs.front();
    streams.width = 256;
    streams.height = 144;
    streams.channelCount = c.channels;
    streams.channelGroups = c.groups;
    streams.monoTracks = true;
    const fs::path file = mFolder / ("leader" + std::string(c.extension));
    constexpr int kFrames = 5, kSamplesPerFrame = 1920;
    {
        const int descriptor = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(descriptor, 0);
        LeaderWriter writer(descriptor, streams);
        for (int frame = 0; frame < kFrames; ++frame) {
            std::vector<int32_t> audio;
            for (int64_t s = frame * kSamplesPerFrame; s < (frame + 1) * kSamplesPerFrame; ++s) {
                for (int channel = 0; channel < c.channels; ++channel) {
                    audio.push_back(Code(s, channel));
                }
            }
            writer.WriteFrame(Picture422(256, 144), audio);
        }
        writer.Finish();
        close(descriptor);
    }
    // No stream past the last channel.
    EXPECT_TRUE(
        hosttests::ProbeStream(file.string(), "a:" + std::to_string(c.channels), "stream=index")
            .empty());
    for (int channel = 0; channel < c.channels; ++channel) {
        SCOPED_TRACE("track " + std::to_string(channel));
        const std::string stream = "a:" + std::to_string(channel);
        auto facts = hosttests::ProbeStream(
            file.string(), stream, "stream=codec_name,channels,channel_layout:stream_tags=title");
        EXPECT_EQ(facts["codec_name"], "pcm_s24le");
        EXPECT_EQ(facts["channels"], "1");
        EXPECT_EQ(facts["channel_layout"], c.layouts[static_cast<std::size_t>(channel)]);
        EXPECT_EQ(facts["TAG:title"], c.titles[static_cast<std::size_t>(channel)]);
        const std::string raw =
            hosttests::ToolOutput("ffmpeg -v error -i " + hosttests::ShellQuoted(file.string()) +
                                  " -map 0:" + stream + " -f s32le -");
        ASSERT_EQ(raw.size(), sizeof(int32_t) * kFrames * kSamplesPerFrame);
        std::vector<int32_t> samples(raw.size() / sizeof(int32_t));
        std::memcpy(samples.data(), raw.data(), raw.size());
        for (std::size_t s = 0; s < samples.size(); ++s) {
            ASSERT_EQ(samples[s], Code(static_cast<int64_t>(s), channel) * 256) << "sample " << s;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Containers, MonoTracks, testing::ValuesIn(kCases));

// Two mono groups in one stream are two channels, not a stereo pair: the
// stream names no layout.
TEST(OneStream, OfSeveralGroupsCarriesNoLayout) {
    const fs::path folder = hosttests::ScratchFolder();
    fs::create_directories(folder);
    for (const char* extension : {".mov", ".mkv", ".mxf"}) {
        SCOPED_TRACE(extension);
        LeaderStreams streams;
        streams.container = ContainerForFile(std::string("x") + extension)->container;
        streams.codec = FormatOf(streams.container).codecs.front();
        streams.width = 256;
        streams.height = 144;
        streams.channelCount = 2;
        streams.channelGroups = {1, 1};
        const fs::path file = folder / ("one" + std::string(extension));
        const int descriptor = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(descriptor, 0);
        {
            LeaderWriter writer(descriptor, streams);
            writer.WriteFrame(Picture422(256, 144), std::vector<int32_t>(2 * 1920, 0));
            writer.Finish();
        }
        close(descriptor);
        auto facts = hosttests::ProbeStream(file.string(), "a", "stream=channels,channel_layout");
        EXPECT_EQ(facts["channels"], "2");
        EXPECT_NE(facts["channel_layout"], "stereo");
    }
    fs::remove_all(folder);
}

}  // namespace
