// The WAV writer alone: when it must write RF64, the RF64 file itself (a
// render large enough to need one writes over 4 GiB, too much for a quick
// test), and PCM codes reaching the file as they are.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Media/StagedOutputs.h"
#include "Media/WavWriter.h"
#include "OutsideTools.h"
#include "ScratchFolder.h"

namespace {

using barsandtone::LayoutForCount;
using barsandtone::media::BroadcastInfo;
using barsandtone::media::kLargestRiffData;
using barsandtone::media::NeedsRf64;
using barsandtone::media::SampleFormat;
using barsandtone::media::StagedOutputs;
using barsandtone::media::WavFormat;
using barsandtone::media::WavWriter;
using hosttests::ReadFile;
using hosttests::ShellQuoted;
using hosttests::ToolOutput;
namespace fs = std::filesystem;

struct SizeCase {
    int64_t frames;
    int32_t channels;
    SampleFormat format;
    bool rf64;
};

TEST(WavWriter, RiffUpToItsLargestDataThenRf64) {
    constexpr int64_t kFloatFrames = kLargestRiffData / 4;  // mono f32 frames that fit
    // clang-format off
    const SizeCase kSizes[] = {
        {48000 * 300,      2, SampleFormat::kFloat32, false},
        {kFloatFrames,     1, SampleFormat::kFloat32, false},
        {kFloatFrames + 1, 1, SampleFormat::kFloat32, true},
        {kFloatFrames,     2, SampleFormat::kFloat32, true},
        {kFloatFrames,     1, SampleFormat::kPcm24,   false},
        {kLargestRiffData / 2,     1, SampleFormat::kPcm16,   false},
        {kLargestRiffData / 2 + 1, 1, SampleFormat::kPcm16,   true},
        // An hour of 32 channels at 768 kHz.
        {3600LL * 768000, 32, SampleFormat::kPcm16,   true},
    };
    // clang-format on
    for (const SizeCase& size : kSizes) {
        EXPECT_EQ(NeedsRf64(size.frames, size.channels, size.format), size.rf64)
            << size.frames << " x " << size.channels;
    }
}

class WavWriterFile : public hosttests::ScratchFolderTest {
  protected:
    // Writes the module channels' samples in one block.
    fs::path Write(const WavFormat& format, const std::vector<std::vector<float>>& channels) {
        StagedOutputs outputs(mRoot);
        WavWriter writer(outputs.Stage("audio.wav"), format);
        writer.Write(channels, channels.front().size());
        writer.Close();
        outputs.Commit();
        return mRoot / "audio.wav";
    }

    // The file's samples as ffmpeg decodes them into `codec` (pcm_f32le, pcm_s16le).
    template <class Sample>
    std::vector<Sample> Decoded(const fs::path& file, const std::string& codec) {
        const fs::path raw = mRoot / "samples.raw";
        ToolOutput("ffmpeg -v error -i " + ShellQuoted(file.string()) + " -f " + codec.substr(4) +
                   " -c:a " + codec + " " + ShellQuoted(raw.string()));
        const std::string bytes = ReadFile(raw);
        std::vector<Sample> samples(bytes.size() / sizeof(Sample));
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(Sample));
        return samples;
    }
};

TEST_F(WavWriterFile, Rf64CarriesTheLayoutTheBroadcastExtensionAndTheSamples) {
    WavFormat format;
    format.layout = LayoutForCount(6);
    format.rf64 = true;
    format.broadcast = BroadcastInfo{"BLITS (5.1)", "barsandtone", 1728000000};
    // Module channel c holds c / 8 + i / 1024: L R Ls Rs C LFE, stored L R C LFE Ls Rs.
    std::vector<std::vector<float>> channels(6, std::vector<float>(100));
    for (std::size_t c = 0; c < 6; ++c) {
        for (std::size_t i = 0; i < 100; ++i) channels[c][i] = c / 8.0f + i / 1024.0f;
    }
    const fs::path file = Write(format, channels);

    const std::string info = ToolOutput("sndfile-info " + ShellQuoted(file.string()));
    EXPECT_NE(info.find("\nRF64"), std::string::npos) << info;
    EXPECT_NE(info.find("ds64"), std::string::npos) << info;
    EXPECT_NE(info.find("Channel Mask  : 0x3F"), std::string::npos) << info;
    EXPECT_NE(info.find("Frames      : 100"), std::string::npos) << info;
    EXPECT_NE(ToolOutput("sndfile-info --broadcast " + ShellQuoted(file.string()))
                  .find("Time ref                 : 0x066ff3000"),
              std::string::npos);
    EXPECT_EQ(ToolOutput("ffprobe -v error -show_entries stream=channel_layout:format_tags="
                         "time_reference -of default=nw=1:nk=1 " +
                         ShellQuoted(file.string())),
              "5.1\n1728000000\n");

    const std::vector<float> samples = Decoded<float>(file, "pcm_f32le");
    ASSERT_EQ(samples.size(), 600u);
    const int moduleChannelAt[] = {0, 1, 4, 5, 2, 3};
    for (std::size_t i = 0; i < 100; ++i) {
        for (std::size_t f = 0; f < 6; ++f) {
            EXPECT_EQ(samples[i * 6 + f], channels[moduleChannelAt[f]][i]) << i << " " << f;
        }
    }
}

TEST_F(WavWriterFile, PcmCodesReachTheFileUnscaled) {
    WavFormat format;
    format.layout = LayoutForCount(1);
    format.sampleFormat = SampleFormat::kPcm16;
    // Full scale saturates, the rest rounds to nearest with ties to even.
    const std::vector<std::vector<float>> channels = {
        {1.0f, -1.0f, 1.5f, 0.5f, -0.5f, 1.5f / 32768, 2.5f / 32768, -1.5f / 32768, 0.0f}};
    const std::vector<int16_t> expected = {32767, -32768, 32767, 16384, -16384, 2, 2, -2, 0};
    EXPECT_EQ(Decoded<int16_t>(Write(format, channels), "pcm_s16le"), expected);
}

}  // namespace
