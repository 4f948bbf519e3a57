// The leader writer alone: every container and codec it writes, read back
// with ffprobe and decoded with ffmpeg.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "Media/LeaderMemory.h"
#include "Media/LeaderWriter.h"
#include "Media/MediaError.h"
#include "OutsideTools.h"
#include "ScratchFolder.h"

namespace {

using barsandtone::media::AutomaticEncoderThreads;
using barsandtone::media::ColourStandard;
using barsandtone::media::Container;
using barsandtone::media::ContainerForFile;
using barsandtone::media::FormatOf;
using barsandtone::media::LeaderStreams;
using barsandtone::media::LeaderWriter;
using barsandtone::media::MediaError;
using barsandtone::media::Picture422;
using barsandtone::media::VideoCodec;
using barsandtone::media::VideoCodecNamed;
using barsandtone::media::WhyNotWritable;
using hosttests::ProbeStream;
namespace fs = std::filesystem;

// What goes into the writer, followed by ffprobe's answers for it. The answers depend on the
// container as well as the codec: ProRes has three rows because its sound layout is reported in
// QuickTime only.
struct Combination {
    Container container;
    VideoCodec codec;
    // With its dot, since it is appended directly to the file name.
    const char* extension;
    const char* codecName;  // as ffprobe names them
    const char* profile;
    // v210 has no range of its own and QuickTime's colour atom none either.
    const char* colourRange;
    // FFmpeg's MXF and Matroska muxers write no layout for PCM sound.
    const char* layout51;
    // Chooses both the picture that is sent and how it is compared: patterned and byte for byte,
    // or banded and within a tolerance.
    bool lossless;
};

// clang-format off
constexpr Combination kCombinations[] = {
    {Container::kQuickTime, VideoCodec::kProResHq, ".mov", "prores", "HQ",        "tv",      "5.1",     false},
    {Container::kQuickTime, VideoCodec::kDnxhrHqx, ".mov", "dnxhd",  "DNXHR HQX", "tv",      "5.1",     false},
    {Container::kQuickTime, VideoCodec::kV210,     ".mov", "v210",   "unknown",   "unknown", "5.1",     true},
    {Container::kMxf,       VideoCodec::kDnxhrHqx, ".mxf", "dnxhd",  "DNXHR HQX", "tv",      "unknown", false},
    {Container::kMxf,       VideoCodec::kProResHq, ".mxf", "prores", "HQ",        "tv",      "unknown", false},
    {Container::kMatroska,  VideoCodec::kFfv1,     ".mkv", "ffv1",   "unknown",   "tv",      "unknown", true},
    {Container::kMatroska,  VideoCodec::kProResHq, ".mkv", "prores", "HQ",        "tv",      "unknown", false},
};
// clang-format on

struct Rate {
    int32_t numerator, denominator;
    // The rate as ffprobe prints it, compared with r_frame_rate as text.
    const char* text;
    // The semicolon before the frames marks drop-frame counting.
    const char* timecode;
};
// The writer alone at 29.97, where the frames' sound spans differ and the
// timecode drops frames; the program's tests write 25 as well.
constexpr Rate kNtsc = {30000, 1001, "30000/1001", "00:58:30;00"};

// A file open for writing while the object lives, as the writer takes it.
class OutputFile {
  public:
    explicit OutputFile(const fs::path& file)
        : mDescriptor(open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {
        // Not fatal: GoogleTest's ASSERT macros return from the function, which a constructor does
        // not allow. A failed open is recorded here and the object still exists, holding -1.
        EXPECT_GE(mDescriptor, 0) << file;
    }
    // Declare the OutputFile before the LeaderWriter that uses it. Locals are destroyed in reverse
    // order, so the writer is then gone before its descriptor closes.
    ~OutputFile() { close(mDescriptor); }
    // A copy would close the same descriptor a second time.
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    int Descriptor() const { return mDescriptor; }

  private:
    int mDescriptor;
};

// The samples before frame n at 48 kHz, rounded to nearest.
int64_t SamplesBefore(int64_t frame, const Rate& rate) {
    // Adding half the divisor rounds to nearest, and doubling both sides keeps that half whole. At
    // 30000/1001 frames 1, 2 and 3 start at samples 1602, 3203 and 4805. Rounding the position and
    // not each length keeps the error from building up: five frames are exactly 8008 samples.
    return (2 * frame * 48000 * rate.denominator + rate.numerator) / (2 * rate.numerator);
}

// A picture whose every sample differs from its neighbours, so that a
// lossless codec's output can be compared sample by sample; `seed` makes
// pictures differ from each other.
Picture422 Patterned(int32_t width, int32_t height, int seed) {
    Picture422 picture(width, height);
    const auto code = [seed](std::size_t i, int step) {
        // Stays within 4 to 1019, clear of the codes at either end that 10-bit serial video
        // reserves for synchronisation. Another seed shifts every sample by 101 steps, so no
        // sample is the same in the pictures of seeds 0 and 1.
        return static_cast<uint16_t>(4 + (i * step + seed * 101) % 1016);
    };
    // Each plane has its own step, so planes exchanged or shifted by a sample would not compare
    // equal.
    for (std::size_t i = 0; i < picture.y.size(); ++i) picture.y[i] = code(i, 7);
    for (std::size_t i = 0; i < picture.cb.size(); ++i) picture.cb[i] = code(i, 13);
    for (std::size_t i = 0; i < picture.cr.size(); ++i) picture.cr[i] = code(i, 29);
    return picture;
}

// Four flat vertical bands: what a lossy codec gives back within a few codes.
Picture422 Banded(int32_t width, int32_t height, int seed) {
    Picture422 picture(width, height);
    constexpr uint16_t kBands[][3] = {
        {940, 512, 512}, {674, 176, 543}, {64, 512, 512}, {251, 771, 817}};
    for (int32_t line = 0; line < height; ++line) {
        for (int32_t x = 0; x < width; ++x) {
            // Bands are a quarter of the width, 80 pixels at 320. Seed 1 starts one row further
            // on, so the picture opens with the second colour and each band changes.
            const auto& band = kBands[(x * 4 / width + seed) % 4];
            picture.y[picture.LumaIndex(x, line)] = band[0];
            picture.cb[picture.ChromaIndex(x, line)] = band[1];
            picture.cr[picture.ChromaIndex(x, line)] = band[2];
        }
    }
    return picture;
}

// The picture as ffmpeg's yuv422p10le frame: three planes of little-endian words.
std::string RawFrame(const Picture422& picture) {
    std::string raw;
    // The order matters: Y, Cb, Cr is how ffmpeg lays out a planar frame.
    for (const std::vector<uint16_t>* plane : {&picture.y, &picture.cb, &picture.cr}) {
        for (const uint16_t code : *plane) {
            // Low byte first: 940 is 0x3AC and becomes 0xAC, 0x03.
            raw.push_back(static_cast<char>(code & 0xFF));
            raw.push_back(static_cast<char>(code >> 8));
        }
    }
    return raw;
}

// A full-range 24-bit code for each sample of each channel.
int32_t AudioCode(int64_t sample, int channel) {
    // The remainder lies in 0 to 16 777 215, and subtracting 8 388 608 centres it on zero. Sample
    // 0 of channel 0 is thus the lowest 24-bit code, and of channel 1 it is -7 388 605. The
    // channel offset makes exchanged channels show up.
    return static_cast<int32_t>((sample * 7919 + channel * 1000003) % (1 << 24)) - (1 << 23);
}

struct WriterCase {
    Combination combination;
    Rate rate;
};

void PrintTo(const WriterCase& c, std::ostream* out) {
    *out << FormatOf(c.combination.codec).name << c.combination.extension << " at " << c.rate.text;
}

class LeaderWriterFile : public testing::TestWithParam<WriterCase> {
  protected:
    void SetUp() override { fs::create_directories(mFolder); }
    void TearDown() override { fs::remove_all(mFolder); }

    fs::path mFolder = hosttests::ScratchFolder();
};

// Sends pictures and sound that can be recomputed, then compares the file's description, the
// decoded pictures and the decoded sound in turn.
TEST_P(LeaderWriterFile, ReadsBackWithItsCodecTagsTimecodeAndEverySample) {
    const auto& [combination, rate] = GetParam();
    // Six channels, so that QuickTime's 5.1 label is exercised. Seven frames cover two full turns
    // of the picture pattern and at 29.97 hold 11 211 samples a channel.
    constexpr int32_t kWidth = 320, kHeight = 180, kFrames = 7, kChannels = 6;
    const fs::path file = mFolder / (std::string("leader") + combination.extension);
    LeaderStreams streams;
    streams.container = combination.container;
    streams.codec = combination.codec;
    streams.width = kWidth;
    streams.height = kHeight;
    streams.rateNumerator = rate.numerator;
    streams.rateDenominator = rate.denominator;
    streams.channelCount = kChannels;
    streams.timecode = rate.timecode;

    // Two pictures in turn, the first held for two frames: each frame's own
    // picture must reach the file.
    const auto pictureOf = [&](int frame) {
        // Gives the seeds 0, 0, 1, 0, 0, 1, 0: a held picture, a change, and a return to an
        // earlier picture.
        const int seed = frame % 3 == 2 ? 1 : 0;
        return combination.lossless ? Patterned(kWidth, kHeight, seed)
                                    : Banded(kWidth, kHeight, seed);
    };
    // Collects everything sent, to be compared with the decoded sound as one run.
    std::vector<int32_t> allAudio;
    {
        // Both objects end with this block, so the file is closed before any tool opens it.
        const OutputFile output(file);
        LeaderWriter writer(output.Descriptor(), streams);
        for (int frame = 0; frame < kFrames; ++frame) {
            std::vector<int32_t> audio;
            // From this frame's start to the next one's, so the spans join without gap or overlap.
            // At 29.97 they are 1602 or 1601 samples long.
            for (int64_t s = SamplesBefore(frame, rate); s < SamplesBefore(frame + 1, rate); ++s) {
                // Interleaved: all channels of one sample before the next sample.
                for (int c = 0; c < kChannels; ++c) audio.push_back(AudioCode(s, c));
            }
            writer.WriteFrame(pictureOf(frame), audio);
            allAudio.insert(allAudio.end(), audio.begin(), audio.end());
        }
        writer.Finish();
    }

    // The timecode tag is asked of the stream and of the file as a whole, because containers
    // differ in where they keep it.
    auto video = ProbeStream(file.string(), "v:0",
                             "stream=codec_name,profile,pix_fmt,width,height,color_range,"
                             "color_space,color_transfer,color_primaries,r_frame_rate"
                             ":stream_tags=timecode:format_tags=timecode");
    EXPECT_EQ(video["codec_name"], combination.codecName);
    EXPECT_EQ(video["profile"], combination.profile);
    EXPECT_EQ(video["pix_fmt"], "yuv422p10le");
    EXPECT_EQ(video["width"], std::to_string(kWidth));
    EXPECT_EQ(video["height"], std::to_string(kHeight));
    EXPECT_EQ(video["color_range"], combination.colourRange);
    EXPECT_EQ(video["color_space"], "bt709");
    EXPECT_EQ(video["color_transfer"], "bt709");
    EXPECT_EQ(video["color_primaries"], "bt709");
    EXPECT_EQ(video["r_frame_rate"], rate.text);
    EXPECT_EQ(hosttests::TimecodeTag(video), rate.timecode);
    auto audio =
        ProbeStream(file.string(), "a:0", "stream=codec_name,sample_rate,channels,channel_layout");
    EXPECT_EQ(audio["codec_name"], "pcm_s24le");
    EXPECT_EQ(audio["sample_rate"], "48000");
    EXPECT_EQ(audio["channels"], std::to_string(kChannels));
    EXPECT_EQ(audio["channel_layout"], combination.layout51);

    const std::string decoded = hosttests::DecodedVideo(file.string());
    // 320 x 180 x 2 codes of two bytes, 230 400 in all.
    const std::size_t frameBytes = RawFrame(pictureOf(0)).size();
    // Fatal, since the loop below takes pointers into `decoded` at multiples of the frame size.
    ASSERT_EQ(decoded.size(), frameBytes * kFrames);
    for (int frame = 0; frame < kFrames; ++frame) {
        const std::string expected = RawFrame(pictureOf(frame));
        const char* got = decoded.data() + frame * frameBytes;
        // A lossless codec has to return every byte of the frame, so the tolerances further down
        // are skipped for it.
        if (combination.lossless) {
            EXPECT_EQ(std::memcmp(got, expected.data(), frameBytes), 0) << "frame " << frame;
            continue;
        }
        // The middle of each flat band comes back within a few codes; the
        // edges between them ring.
        const auto word = [got](std::size_t index) {
            // Rebuilds the 16-bit word that RawFrame would have split. The casts keep a negative
            // char from spreading its sign over the upper bits.
            return static_cast<uint8_t>(got[2 * index]) | static_cast<uint8_t>(got[2 * index + 1])
                                                              << 8;
        };
        const Picture422 sent = pictureOf(frame);
        // Offsets in codes, not bytes: 57 600 and 86 400 here. `word` doubles them itself.
        const std::size_t cbStart = sent.y.size(), crStart = cbStart + sent.cb.size();
        for (int32_t line = 0; line < kHeight; ++line) {
            for (int32_t band = 0; band < 4; ++band) {
                // Columns 40, 120, 200 and 280, the middles of the 80-pixel bands.
                const int32_t x = (2 * band + 1) * kWidth / 8;
                const std::size_t luma = sent.LumaIndex(x, line),
                                  chroma = sent.ChromaIndex(x, line);
                EXPECT_NEAR(word(luma), sent.y[luma], 4) << "frame " << frame << " line " << line;
                EXPECT_NEAR(word(cbStart + chroma), sent.cb[chroma], 4) << "frame " << frame;
                EXPECT_NEAR(word(crStart + chroma), sent.cr[chroma], 4) << "frame " << frame;
            }
        }
    }

    const std::string samples = hosttests::DecodedAudio(file.string());
    // Four bytes for each sample sent: a lost or added sample anywhere fails here, before the copy
    // into a vector of the expected size.
    ASSERT_EQ(samples.size(), allAudio.size() * sizeof(int32_t));
    std::vector<int32_t> decodedAudio(allAudio.size());
    // Copied and not cast, because the bytes of a string carry no promise of int32_t alignment.
    std::memcpy(decodedAudio.data(), samples.data(), samples.size());
    for (std::size_t i = 0; i < allAudio.size(); ++i) {
        // The decoder puts 24-bit samples in the top of a 32-bit word, hence the factor 256; even
        // -8 388 608 x 256 still fits. Fatal, so that one shift in the sound does not print a
        // failure for every sample after it. The index is divided by the channels to name the
        // sample's position in time.
        ASSERT_EQ(decodedAudio[i], allAudio[i] * 256) << "sample " << i / kChannels;
    }
}

// Pairs each row of kCombinations with the one rate, so a new row there becomes a new case without
// further changes.
std::vector<WriterCase> AllCases() {
    std::vector<WriterCase> cases;
    for (const Combination& combination : kCombinations) {
        cases.push_back({combination, kNtsc});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Formats, LeaderWriterFile, testing::ValuesIn(AllCases()));

class LeaderWriterChoices : public testing::Test {
  protected:
    void SetUp() override { fs::create_directories(mFolder); }
    void TearDown() override { fs::remove_all(mFolder); }

    // A short stream of one black frame and its silence.
    fs::path WriteOneFrame(const LeaderStreams& streams, const char* name) {
        const fs::path file = mFolder / name;
        const OutputFile output(file);
        LeaderWriter writer(output.Descriptor(), streams);
        // 1920 samples a channel is one frame at 48000 Hz and 25 fps, so callers have to leave the
        // rate at its default. The channel count may vary.
        const std::vector<int32_t> silence(static_cast<std::size_t>(streams.channelCount) * 1920);
        writer.WriteFrame(Picture422(streams.width, streams.height), silence);
        writer.Finish();
        return file;
    }

    fs::path mFolder = hosttests::ScratchFolder();
};

// Small for speed, with everything else at its default. It is below the 256x120 that DNxHR HQX
// needs, so tests of that codec set their own size.
LeaderStreams Small() {
    LeaderStreams streams;
    streams.width = 128;
    streams.height = 72;
    return streams;
}

TEST_F(LeaderWriterChoices, StandardDefinitionIsTaggedBt601) {
    // The two line standards differ in primaries and matrix only: the transfer must read bt709 for
    // both, since BT.601 and BT.709 share that curve.
    struct Case {
        ColourStandard colour;
        const char* primaries;
        const char* matrix;
    };
    constexpr Case kCases[] = {
        {ColourStandard::kBt601Lines525, "smpte170m", "smpte170m"},
        {ColourStandard::kBt601Lines625, "bt470bg", "bt470bg"},
    };
    for (const Case& c : kCases) {
        LeaderStreams streams = Small();
        streams.colour = c.colour;
        // Each pass truncates and rewrites the same file, so it is probed before the loop goes on.
        const fs::path file = WriteOneFrame(streams, "sd.mov");
        auto video = ProbeStream(file.string(), "v:0",
                                 "stream=color_range,color_space,color_transfer,color_primaries");
        EXPECT_EQ(video["color_primaries"], c.primaries);
        EXPECT_EQ(video["color_space"], c.matrix);
        EXPECT_EQ(video["color_transfer"], "bt709");
        EXPECT_EQ(video["color_range"], "tv");
    }
}

TEST_F(LeaderWriterChoices, MonoAndStereoAreLabelledOtherCountsAreNot) {
    struct Case {
        int32_t channels;
        const char* layout;
    };
    // Four channels stand for the counts without a label. Six are not among those: the QuickTime
    // rows of kCombinations expect 5.1.
    constexpr Case kCases[] = {{1, "mono"}, {2, "stereo"}, {4, "unknown"}};
    for (const Case& c : kCases) {
        LeaderStreams streams = Small();
        streams.channelCount = c.channels;
        const fs::path file = WriteOneFrame(streams, "layout.mov");
        auto audio = ProbeStream(file.string(), "a:0", "stream=channels,channel_layout");
        EXPECT_EQ(audio["channels"], std::to_string(c.channels));
        EXPECT_EQ(audio["channel_layout"], c.layout);
    }
}

TEST_F(LeaderWriterChoices, WhatCannotBeWrittenIsRefusedBeforeAnythingIsWritten) {
    struct Case {
        Container container;
        VideoCodec codec;
        int32_t width, height, sampleRate;
        const char* message;
    };
    // The order of the checks shows in the rows. 128x72 is also too small for DNxHR HQX, yet the
    // Matroska row expects the message about the container, so that question is settled before the
    // size.
    const Case kCases[] = {
        {Container::kQuickTime, VideoCodec::kFfv1, 128, 72, 48000,
         "QuickTime cannot carry FFV1 version 3, lossless; it carries prores-hq, dnxhr-hqx, v210, "
         "avc-intra-100"},
        {Container::kMxf, VideoCodec::kV210, 128, 72, 48000,
         "MXF OP1a cannot carry uncompressed 10-bit 4:2:2 (v210); it carries dnxhr-hqx, "
         "prores-hq, avc-intra-100, xdcam-hd422"},
        {Container::kMatroska, VideoCodec::kDnxhrHqx, 128, 72, 48000,
         "Matroska cannot carry DNxHR HQX; it carries ffv1, prores-hq"},
        {Container::kMxf, VideoCodec::kProResHq, 128, 72, 44100,
         "MXF OP1a carries sound at 48000 Hz only"},
        {Container::kMxf, VideoCodec::kDnxhrHqx, 254, 120, 48000,
         "DNxHR HQX needs a frame of at least 256x120"},
        {Container::kMatroska, VideoCodec::kFfv1, 2, 2, 48000,
         "FFV1 version 3, lossless needs a frame of at least 4x2"},
        {Container::kQuickTime, VideoCodec::kProResHq, 130, 71, 48000,
         "a 4:2:2 frame needs even sides, not 130x71"},
    };
    for (const Case& c : kCases) {
        LeaderStreams streams = Small();
        streams.container = c.container;
        streams.codec = c.codec;
        streams.width = c.width;
        streams.height = c.height;
        streams.sampleRate = c.sampleRate;
        EXPECT_EQ(WhyNotWritable(streams), c.message);
        const fs::path file = mFolder / "refused";
        const OutputFile output(file);
        // Caught by hand and not with EXPECT_THROW, because the exception's text must equal what
        // WhyNotWritable said.
        try {
            LeaderWriter writer(output.Descriptor(), streams);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const MediaError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
        // Nothing may reach the file, not even a header, before the refusal.
        EXPECT_EQ(fs::file_size(file), 0u);
    }
}

// Where this FFmpeg's DNxHR encoder stops, as its own command line finds it
// (one thread, which fails as soon as the frame is too large): the table
// refuses the same frames before anything is written.
TEST_F(LeaderWriterChoices, ADnxhrFrameTheEncoderCannotOpenIsRefusedFirst) {
    // Sizes count in blocks of 16, rounded up. 8192x8192 is 512 x 512 = 262 144 blocks, and 8178 /
    // 16 = 511.1 rounds up to 512 as well, so the narrower frame has just as many.
    for (const auto& [width, height] : {std::pair{8192, 8192}, std::pair{8178, 8192}}) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        SCOPED_TRACE(size);
        // Standard input comes from /dev/null so that ffmpeg does not read the terminal the tests
        // run in.
        const int status = std::system(("ffmpeg -v quiet -f lavfi -i color=s=" + size +
                                        " -frames:v 1 -pix_fmt yuv422p10le -threads 1 -c:v dnxhd "
                                        "-profile:v dnxhr_hqx -f null - </dev/null")
                                           .c_str());
        // Fails when the installed FFmpeg manages such a frame, which means the table's limit no
        // longer matches the encoder's.
        EXPECT_NE(status, 0) << "this FFmpeg encodes " << size << " now";
        LeaderStreams streams = Small();
        streams.codec = VideoCodec::kDnxhrHqx;
        streams.width = width;
        streams.height = height;
        EXPECT_EQ(WhyNotWritable(streams),
                  "DNxHR HQX takes frames of at most 261632 blocks of 16x16 pixels (such as "
                  "8192x8176); " +
                      size + " has 262144");
    }
    // 512 x 511 = 261 632 blocks, exactly the limit, so the limit itself is allowed. ProRes then
    // takes 8192x8192, which shows that the bound belongs to DNxHR and not to frames in general.
    LeaderStreams largest = Small();
    largest.codec = VideoCodec::kDnxhrHqx;
    largest.width = 8192;
    largest.height = 8176;
    EXPECT_EQ(WhyNotWritable(largest), "");
    largest.codec = VideoCodec::kProResHq;
    largest.height = 8192;
    EXPECT_EQ(WhyNotWritable(largest), "");
}

// As many encoder threads as FFmpeg would start, fewer where their memory is
// not there, and a refusal where even one thread's is not.
TEST(LeaderMemory, TheEncoderThreadsFitTheAvailableMemory) {
    LeaderStreams streams = Small();
    streams.codec = VideoCodec::kDnxhrHqx;
    streams.width = 8192;
    streams.height = 4320;
    const int32_t automatic = AutomaticEncoderThreads();
    // Zero bytes available does not lead to a refusal: the streams get the full automatic thread
    // count. FitToMemory leaves its choice in encoderThreads, which is why the field is read after
    // each call.
    EXPECT_EQ(FitToMemory(streams, 0), "");
    EXPECT_EQ(streams.encoderThreads, automatic);
    // Exactly the memory needed is enough; the comparison includes equality.
    EXPECT_EQ(FitToMemory(streams, MemoryNeeded(streams, automatic)), "");
    EXPECT_EQ(streams.encoderThreads, automatic);
    // With an automatic count of two or fewer there would be no reduction to see.
    if (automatic > 2) {
        EXPECT_EQ(FitToMemory(streams, MemoryNeeded(streams, 2) + 1), "");
        EXPECT_EQ(streams.encoderThreads, 2);
    }
    // Measured: one thread of 8192x4320 DNxHR takes 3.0 GB, each further one 2.2 GB.
    EXPECT_NEAR(static_cast<double>(MemoryNeeded(streams, 1)), 3.0e9, 0.3e9);
    // The difference isolates what a further thread costs from the fixed part that the first one
    // also pays for.
    EXPECT_NEAR(static_cast<double>(MemoryNeeded(streams, 2) - MemoryNeeded(streams, 1)), 2.2e9,
                0.3e9);
    // Less than a single thread needs, so no smaller count can help and the answer is a text
    // instead of a thread count.
    const std::string refusal = FitToMemory(streams, 1'000'000'000);
    // rfind with position 0 matches at the start only, so this asks whether the message begins
    // this way. The digits after the point are left open.
    EXPECT_EQ(refusal.rfind("a 8192x4320 DNxHR HQX leader needs about 3.", 0), 0u) << refusal;
    EXPECT_NE(refusal.find("of memory, and 1.0 GB are available"), std::string::npos) << refusal;
}

TEST_F(LeaderWriterChoices, AFullDiskIsReportedAndNotTakenForAFile) {
    // On Linux this device opens normally and every write to it fails with ENOSPC.
    const OutputFile full("/dev/full");
    try {
        LeaderWriter writer(full.Descriptor(), Small());
        // Which of the three calls throws is left open, since output may be held in a buffer
        // before it reaches the descriptor. What counts is that the error surfaces by the end of
        // Finish.
        writer.WriteFrame(Picture422(128, 72), std::vector<int32_t>(2 * 1920));
        writer.Finish();
        ADD_FAILURE() << "a full disk went unnoticed";
    } catch (const MediaError& error) {
        EXPECT_NE(std::string(error.what()).find("No space left on device"), std::string::npos)
            << error.what();
    }
}

TEST_F(LeaderWriterChoices, MisshapenInputIsRefused) {
    const OutputFile output(mFolder / "leader.mov");
    LeaderWriter writer(output.Descriptor(), Small());
    // Half the width the streams were set up with.
    EXPECT_THROW(writer.WriteFrame(Picture422(64, 72), {}), MediaError);
    // Three values for two interleaved channels leave the second sample without its right-hand
    // half.
    const std::vector<int32_t> oneAndAHalfSampleFrames(3);
    EXPECT_THROW(writer.WriteFrame(Picture422(128, 72), oneAndAHalfSampleFrames), MediaError);
}

TEST(LeaderFormats, ContainersByExtensionAndTheirCodecs) {
    // The extension is matched whatever its case and whatever folder stands before it.
    EXPECT_EQ(ContainerForFile("a/leader.MOV")->container, Container::kQuickTime);
    EXPECT_EQ(ContainerForFile("leader.mxf")->container, Container::kMxf);
    EXPECT_EQ(ContainerForFile("leader.mkv")->container, Container::kMatroska);
    // An unknown or missing extension gives null, so callers must test the pointer before using
    // it.
    EXPECT_EQ(ContainerForFile("leader.mp4"), nullptr);
    EXPECT_EQ(ContainerForFile("leader"), nullptr);
    // The order within each codec list matters: its first entry is pinned here, and the refusal
    // messages list the codecs in the same order.
    EXPECT_EQ(ContainerForFile("leader.mov")->codecs.front(), VideoCodec::kProResHq);
    EXPECT_EQ(ContainerForFile("leader.mxf")->codecs.front(), VideoCodec::kDnxhrHqx);
    EXPECT_EQ(ContainerForFile("leader.mkv")->codecs.front(), VideoCodec::kFfv1);
    EXPECT_EQ(VideoCodecNamed("dnxhr-hqx")->codec, VideoCodec::kDnxhrHqx);
    // Names are matched whole; the beginning of prores-hq is not enough.
    EXPECT_EQ(VideoCodecNamed("prores"), nullptr);
}

}  // namespace
