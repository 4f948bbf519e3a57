// The leader writer's packet reuse: a file written with repeated pictures
// reusing the last packet holds the same packets as one written with
// BARSANDTONE_ENCODE_EVERY_FRAME=1, where the encoder codes every frame.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "Media/LeaderWriter.h"
#include "Media/MediaError.h"
#include "OutsideTools.h"
#include "ScratchFolder.h"

namespace {

using namespace barsandtone::media;
namespace fs = std::filesystem;

struct ReuseCase {
    Container container;
    VideoCodec codec;
    const char* extension;
    // MXF and Matroska files carry identifiers drawn afresh for each file, so
    // only QuickTime files can be equal byte for byte; the others are
    // compared packet by packet (ffmpeg's framemd5 of every stream).
    bool wholeFile;
};

void PrintTo(const ReuseCase& c, std::ostream* out) {
    *out << FormatOf(c.codec).name << c.extension;
}

// clang-format off
constexpr ReuseCase kReuseCases[] = {
    {Container::kQuickTime, VideoCodec::kProResHq, ".mov", true},
    {Container::kQuickTime, VideoCodec::kDnxhrHqx, ".mov", true},
    {Container::kQuickTime, VideoCodec::kV210,     ".mov", true},
    {Container::kMxf,       VideoCodec::kProResHq, ".mxf", false},
    {Container::kMxf,       VideoCodec::kDnxhrHqx, ".mxf", false},
    {Container::kMatroska,  VideoCodec::kFfv1,     ".mkv", false},
    {Container::kMatroska,  VideoCodec::kProResHq, ".mkv", false},
};
// clang-format on

// A picture of diagonal stripes whose phase is `seed`: pictures of different
// seeds differ in every line.
Picture422 Striped(int32_t width, int32_t height, int seed) {
    Picture422 picture(width, height);
    for (int32_t line = 0; line < height; ++line) {
        for (int32_t x = 0; x < width; ++x) {
            const bool light = ((x + line + 8 * seed) / 8) % 2 == 0;
            picture.y[picture.LumaIndex(x, line)] = light ? 800 : 100 + 40 * seed;
            picture.cb[picture.ChromaIndex(x, line)] = static_cast<uint16_t>(400 + 50 * seed);
            picture.cr[picture.ChromaIndex(x, line)] = light ? 600 : 300;
        }
    }
    return picture;
}

// Which picture each frame shows: runs of one picture, a picture that comes
// back after others, and single frames between runs.
constexpr int kPictureOfFrame[] = {0, 0, 0, 0, 1, 2, 2, 2, 0, 0, 3, 1, 1};

class PacketReuse : public testing::TestWithParam<ReuseCase> {
  protected:
    void SetUp() override { fs::create_directories(mFolder); }
    void TearDown() override {
        unsetenv("BARSANDTONE_ENCODE_EVERY_FRAME");
        fs::remove_all(mFolder);
    }

    // The frames of kPictureOfFrame, each repeat handed over as one.
    fs::path Write(const char* name, bool encodeEveryFrame) {
        if (encodeEveryFrame) {
            setenv("BARSANDTONE_ENCODE_EVERY_FRAME", "1", 1);
        } else {
            unsetenv("BARSANDTONE_ENCODE_EVERY_FRAME");
        }
        LeaderStreams streams;
        streams.container = GetParam().container;
        streams.codec = GetParam().codec;
        streams.width = 320;
        streams.height = 180;
        streams.channelCount = 6;
        const fs::path file = mFolder / (std::string(name) + GetParam().extension);
        const int descriptor = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        EXPECT_GE(descriptor, 0) << file;
        {
            LeaderWriter writer(descriptor, streams);
            int last = -1;
            int64_t sample = 0;
            for (const int picture : kPictureOfFrame) {
                std::vector<int32_t> audio(6 * 1920);
                for (std::size_t i = 0; i < audio.size(); ++i) {
                    audio[i] = static_cast<int32_t>((sample * 6 + i) % 65536) - 32768;
                }
                sample += 1920;
                if (picture == last) {
                    writer.RepeatFrame(audio);
                } else {
                    writer.WriteFrame(Striped(320, 180, picture), audio);
                }
                last = picture;
            }
            writer.Finish();
            mEncodedFrames = writer.EncodedFrames();
        }
        close(descriptor);
        return file;
    }

    static std::string Packets(const fs::path& file) {
        return hosttests::ToolOutput("ffmpeg -v error -i " + hosttests::ShellQuoted(file.string()) +
                                     " -map 0 -c copy -f framemd5 -");
    }

    fs::path mFolder = hosttests::ScratchFolder();
    int64_t mEncodedFrames = 0;  // of the last file written
};

TEST_P(PacketReuse, GivesTheFileThatEncodingEveryFrameGives) {
    const fs::path reused = Write("reused", false);
    // The first frame of each run of one picture: 0 1 2 0 3 1.
    EXPECT_EQ(mEncodedFrames, 6);
    const fs::path encoded = Write("encoded", true);
    EXPECT_EQ(mEncodedFrames, static_cast<int64_t>(std::size(kPictureOfFrame)));
    const std::string packets = Packets(reused);
    // One line a packet: the 13 pictures, and sound.
    std::size_t videoPackets = 0;
    for (std::size_t at = packets.find("\n0,"); at != std::string::npos;
         at = packets.find("\n0,", at + 1)) {
        ++videoPackets;
    }
    EXPECT_EQ(videoPackets, std::size(kPictureOfFrame));
    EXPECT_EQ(packets, Packets(encoded));
    if (GetParam().wholeFile) {
        EXPECT_EQ(hosttests::ReadFile(reused), hosttests::ReadFile(encoded))
            << "QuickTime files differ";
    }
    // Every frame decodes, to the picture it was given.
    const std::string decoded = hosttests::DecodedVideo(reused.string());
    EXPECT_EQ(decoded, hosttests::DecodedVideo(encoded.string()));
    EXPECT_EQ(decoded.size(), std::size(kPictureOfFrame) * 320 * 180 * 2 * 2);
}

INSTANTIATE_TEST_SUITE_P(Codecs, PacketReuse, testing::ValuesIn(kReuseCases));

TEST(PacketReuseColumn, EveryCodecOfTheTableIsProvedAbove) {
    // A codec that reuses packets must have its case in kReuseCases.
    for (const VideoCodecFormat& format : VideoCodecFormats()) {
        if (!format.reusesPackets) continue;
        bool proved = false;
        for (const ReuseCase& c : kReuseCases) proved = proved || c.codec == format.codec;
        EXPECT_TRUE(proved) << format.name << " reuses packets without a case that proves it";
    }
}

TEST(PacketReuseErrors, ARepeatBeforeAnyPictureIsRefused) {
    const fs::path folder = hosttests::ScratchFolder();
    fs::create_directories(folder);
    for (const char* setting : {"0", "1"}) {
        setenv("BARSANDTONE_ENCODE_EVERY_FRAME", setting, 1);
        const fs::path file = folder / "leader.mov";
        const int descriptor = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        LeaderStreams streams;
        streams.width = 128;
        streams.height = 72;
        LeaderWriter writer(descriptor, streams);
        EXPECT_THROW(writer.RepeatFrame(std::vector<int32_t>(2 * 1920)), MediaError) << setting;
        close(descriptor);
    }
    unsetenv("BARSANDTONE_ENCODE_EVERY_FRAME");
    fs::remove_all(folder);
}

}  // namespace
