// `barsandtone leader` end to end: the files read back with ffprobe and
// decoded with ffmpeg, the pictures compared with the module's bars and the
// sound with the module's samples.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "BarsPatches.h"
#include "HostRecords.h"
#include "ModulePicture.h"
#include "OutsideTools.h"
#include "ScratchFolder.h"
#include "TheModule.h"
#include "ToneSettings.h"

namespace {

namespace fs = std::filesystem;
using hosttests::Outcome;
using hosttests::ProbeStream;

class LeaderProgram : public testing::Test {
  protected:
    void SetUp() override {
        fs::remove_all(mRoot);
        fs::create_directories(mRoot);
    }
    void TearDown() override { fs::remove_all(mRoot); }

    // Runs `barsandtone leader`, with `environment` ("NAME=value" each) set when given.
    Outcome Run(std::vector<std::string> arguments,
                std::vector<std::string> environment = {}) const {
        arguments.insert(arguments.begin(), "leader");
        if (environment.empty())
            return hosttests::RunProgram(BARSANDTONE_PROGRAM, arguments, mRoot);
        environment.push_back(BARSANDTONE_PROGRAM);
        environment.insert(environment.end(), arguments.begin(), arguments.end());
        return hosttests::RunProgram("env", environment, mRoot);
    }

    // Writes a leader into the test's folder; the run must succeed.
    fs::path Leader(const std::string& name, std::vector<std::string> options) const {
        const fs::path file = mRoot / name;
        options.push_back(file.string());
        const Outcome outcome = Run(options);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        return file;
    }

    fs::path mRoot = hosttests::ScratchFolder();
};

std::vector<uint16_t> Words(const std::string& raw) {
    std::vector<uint16_t> words(raw.size() / 2);
    std::memcpy(words.data(), raw.data(), words.size() * 2);
    return words;
}

std::vector<int32_t> Samples(const std::string& raw) {
    std::vector<int32_t> samples(raw.size() / 4);
    std::memcpy(samples.data(), raw.data(), samples.size() * 4);
    return samples;
}

struct Rate {
    const char* option;
    int32_t numerator, denominator;
    const char* ffprobeRate;
};
constexpr Rate kRate25 = {"25", 25, 1, "25/1"};
constexpr Rate kRate2997 = {"29.97", 30000, 1001, "30000/1001"};

// The samples before frame n at 48 kHz: n × 48000 / rate, rounded to nearest.
int64_t SamplesBefore(int64_t frame, const Rate& rate) {
    return (2 * frame * 48000 * rate.denominator + rate.numerator) / (2 * rate.numerator);
}

// ---------------------------------------------------------------------------
// Every container with each codec it carries, at 25 and 29.97.

struct Combination {
    const char* extension;
    const char* codec;  // --codec; empty: the container's default
    const char* codecName;
    const char* profile;
    const char* colourRange;  // v210 in QuickTime has no range tag
    const char* layout51;     // FFmpeg's MXF and Matroska muxers label no PCM layout
};

// clang-format off
constexpr Combination kCombinations[] = {
    {".mov", "",          "prores", "HQ",        "tv",      "5.1"},
    {".mov", "dnxhr-hqx", "dnxhd",  "DNXHR HQX", "tv",      "5.1"},
    {".mov", "v210",      "v210",   "unknown",   "unknown", "5.1"},
    {".mxf", "",          "dnxhd",  "DNXHR HQX", "tv",      "unknown"},
    {".mxf", "prores-hq", "prores", "HQ",        "tv",      "unknown"},
    {".mkv", "",          "ffv1",   "unknown",   "tv",      "unknown"},
    {".mkv", "prores-hq", "prores", "HQ",        "tv",      "unknown"},
};
// clang-format on

struct FormatCase {
    Combination combination;
    Rate rate;
};

void PrintTo(const FormatCase& c, std::ostream* out) {
    *out << c.combination.codec << c.combination.extension << " at " << c.rate.option;
}

class LeaderFormat : public LeaderProgram, public testing::WithParamInterface<FormatCase> {};

TEST_P(LeaderFormat, ReadsBackAsWrittenWithBlackAndSilenceAfterTheBars) {
    const auto& [combination, rate] = GetParam();
    constexpr int32_t kWidth = 320, kHeight = 180, kChannels = 6;
    std::vector<std::string> options = {
        "--frame-size", "320x180", "--rate", rate.option, "--bars-seconds", "1", "--black-seconds",
        "1", "--channels", "5.1", "--timecode", "10:00:00:00",
        // One stream of every channel in each container, MXF's mono tracks aside.
        "--audio-tracks", "one"};
    if (*combination.codec != '\0') options.insert(options.end(), {"--codec", combination.codec});
    const fs::path file = mRoot / (std::string("leader") + combination.extension);
    options.push_back(file.string());
    const Outcome outcome = Run(options);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    // One second is a whole number of frames at 25, not at 29.97: the command says so.
    const bool rounds = rate.denominator != 1;
    EXPECT_EQ(outcome.err.find("rounded to 30 frames") != std::string::npos, rounds) << outcome.err;
    const int64_t barsFrames = rounds ? 30 : 25;
    const int64_t frames = 2 * barsFrames;
    const char* timecode = rounds ? "10:00:00;00" : "10:00:00:00";

    auto video = ProbeStream(file.string(), "v:0",
                             "stream=codec_name,profile,pix_fmt,width,height,color_range,"
                             "color_space,color_transfer,color_primaries,r_frame_rate"
                             ":stream_tags=timecode:format_tags=timecode");
    EXPECT_EQ(video["codec_name"], combination.codecName);
    EXPECT_EQ(video["profile"], combination.profile);
    EXPECT_EQ(video["pix_fmt"], "yuv422p10le");
    EXPECT_EQ(video["color_range"], combination.colourRange);
    EXPECT_EQ(video["color_space"], "bt709");
    EXPECT_EQ(video["color_transfer"], "bt709");
    EXPECT_EQ(video["color_primaries"], "bt709");
    EXPECT_EQ(video["r_frame_rate"], rate.ffprobeRate);
    EXPECT_EQ(hosttests::TimecodeTag(video), timecode);
    auto audio =
        ProbeStream(file.string(), "a:0", "stream=codec_name,sample_rate,channels,channel_layout");
    EXPECT_EQ(audio["codec_name"], "pcm_s24le");
    EXPECT_EQ(audio["sample_rate"], "48000");
    EXPECT_EQ(audio["channels"], "6");
    EXPECT_EQ(audio["channel_layout"], combination.layout51);

    const std::vector<uint16_t> pictures = Words(hosttests::DecodedVideo(file.string()));
    const std::size_t frameWords = static_cast<std::size_t>(kWidth) * kHeight * 2;
    ASSERT_EQ(pictures.size(), frames * frameWords);
    const std::size_t lumaWords = frameWords / 2;
    for (int64_t frame = barsFrames; frame < frames; ++frame) {
        const auto first = pictures.begin() + static_cast<std::ptrdiff_t>(frame * frameWords);
        EXPECT_TRUE(std::all_of(first, first + lumaWords, [](uint16_t y) { return y == 64; }))
            << "frame " << frame;
        EXPECT_TRUE(
            std::all_of(first + lumaWords, first + frameWords, [](uint16_t c) { return c == 512; }))
            << "frame " << frame;
    }
    // The sound ends with the pictures, to the sample; the black is silent.
    const std::vector<int32_t> sound = Samples(hosttests::DecodedAudio(file.string()));
    ASSERT_EQ(sound.size(), SamplesBefore(frames, rate) * kChannels);
    const auto blackStart =
        static_cast<std::ptrdiff_t>(SamplesBefore(barsFrames, rate) * kChannels);
    EXPECT_TRUE(
        std::all_of(sound.begin() + blackStart, sound.end(), [](int32_t s) { return s == 0; }));
    EXPECT_FALSE(
        std::all_of(sound.begin(), sound.begin() + blackStart, [](int32_t s) { return s == 0; }));
}

// Each raster's colour standard as the file tags it (BT.601 for the two SD
// rasters: smpte170m for 525 lines, bt470bg for 625), and every picture
// progressive: where the container says a field order, it is "progressive",
// and the decoder finds no interlaced frame.
TEST_F(LeaderProgram, EveryFormatTagsItsRastersColourAndProgressiveFrames) {
    struct RasterTags {
        const char* size;
        const char* primaries;
        const char* matrix;
        // MXF has one label for BT.601's matrix, read back as bt470bg unless the
        // codec's own header says more.
        const char* mxfMatrix;
    };
    constexpr RasterTags kRasters[] = {
        {"720x486", "smpte170m", "smpte170m", "bt470bg"},
        {"720x576", "bt470bg", "bt470bg", "bt470bg"},
        {"1280x720", "bt709", "bt709", "bt709"},
    };
    for (const Combination& combination : kCombinations) {
        for (const RasterTags& raster : kRasters) {
            SCOPED_TRACE(std::string(combination.extension) + " " + combination.codec + " " +
                         raster.size);
            std::vector<std::string> options = {"--frame-size", raster.size,       "--bars-seconds",
                                                "0.04",         "--black-seconds", "0"};
            if (*combination.codec != '\0') {
                options.insert(options.end(), {"--codec", combination.codec});
            }
            const fs::path file = Leader(std::string("tags") + combination.extension, options);
            auto video =
                ProbeStream(file.string(), "v:0",
                            "stream=color_space,color_transfer,color_primaries,field_order");
            EXPECT_EQ(video["color_primaries"], raster.primaries);
            const bool mxf = std::string(combination.extension) == ".mxf";
            EXPECT_TRUE(video["color_space"] == raster.matrix ||
                        (mxf && video["color_space"] == raster.mxfMatrix))
                << video["color_space"];
            EXPECT_EQ(video["color_transfer"], "bt709");
            // FFmpeg's QuickTime muxer says no field order for DNxHR.
            const bool told = !(std::string(combination.extension) == ".mov" &&
                                std::string(combination.codec) == "dnxhr-hqx");
            EXPECT_EQ(video["field_order"], told ? "progressive" : "unknown");
            const std::string frames = hosttests::ToolOutput(
                "ffprobe -v error -select_streams v:0 -show_entries frame=interlaced_frame "
                "-of csv=p=0 " +
                hosttests::ShellQuoted(file.string()));
            EXPECT_EQ(frames.find('1'), std::string::npos) << frames;
            fs::remove(file);
        }
    }
}

std::vector<FormatCase> AllFormats() {
    std::vector<FormatCase> cases;
    for (const Combination& combination : kCombinations) {
        for (const Rate& rate : {kRate25, kRate2997}) cases.push_back({combination, rate});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Containers, LeaderFormat, testing::ValuesIn(AllFormats()));

// ---------------------------------------------------------------------------
// The pictures: lossless codecs give back exactly what the host made of the
// module's frame; the others keep each bar patch within a few codes.

// Checks each flat bar patch of the first picture of `decoded` (Y', then Cb
// and Cr planes) against its published codes; defined below.
void ExpectPatches(const std::vector<uint16_t>& decoded, int32_t width, int32_t height, bool sdBars,
                   bool bt709, int tolerance);

struct LosslessCase {
    const char* file;
    const char* size;
    int32_t width, height;
    const char* pixelFormatOption;  // empty: the leader's choice by raster
    uint32_t pixelFormat;
    barsandtone::YCbCrMatrix matrix;
};

TEST_F(LeaderProgram, LosslessCodecsGiveBackTheHostsTenBitPictureExactly) {
    using barsandtone::YCbCrMatrix;
    const LosslessCase kCases[] = {
        {"hd.mkv", "320x180", 320, 180, "", PixelFormatYCbCr32f, YCbCrMatrix::kBt709},
        {"sd.mkv", "720x486", 720, 486, "", PixelFormatYCbCr8, YCbCrMatrix::kBt601},
        {"sd-bars.mkv", "320x180", 320, 180, "ycbcr8", PixelFormatYCbCr8, YCbCrMatrix::kBt709},
        {"pal.mov", "720x576", 720, 576, "", PixelFormatYCbCr8, YCbCrMatrix::kBt601},
    };
    for (const LosslessCase& c : kCases) {
        SCOPED_TRACE(c.file);
        std::vector<std::string> options = {"--frame-size",    c.size, "--bars-seconds", "0.12",
                                            "--black-seconds", "0"};
        if (*c.pixelFormatOption != '\0') {
            options.insert(options.end(), {"--pixel-format", c.pixelFormatOption});
        }
        if (fs::path(c.file).extension() == ".mov")
            options.insert(options.end(), {"--codec", "v210"});
        const fs::path file = Leader(c.file, options);
        const std::vector<uint16_t> expected =
            hosttests::ModulePicture(c.width, c.height, c.pixelFormat, c.matrix);
        const std::vector<uint16_t> decoded = Words(hosttests::DecodedVideo(file.string()));
        ASSERT_EQ(decoded.size(), 3 * expected.size());
        for (std::size_t frame = 0; frame < 3; ++frame) {
            EXPECT_TRUE(
                std::equal(expected.begin(), expected.end(),
                           decoded.begin() + static_cast<std::ptrdiff_t>(frame * expected.size())))
                << "frame " << frame;
        }
        // Independently of the host's conversion: the published codes of each
        // bar patch, kept exactly in BT.601 and re-coded to BT.709 to within
        // the rounding of the 8-bit table.
        const bool sdBars = c.pixelFormat == PixelFormatYCbCr8;
        const bool bt709 = c.matrix == YCbCrMatrix::kBt709;
        ExpectPatches(decoded, c.width, c.height, sdBars, bt709, bt709 ? 1 : 0);
    }
}

using videotest::BarsPatch;

// The flat patches of the SD bars (the module's 8-bit pattern) or of the HD
// bars (its float one, the ramp left out), from the tests' own copy of them.
std::vector<BarsPatch> FlatPatches(bool sdBars) {
    const std::span<const BarsPatch> all =
        sdBars ? std::span<const BarsPatch>(videotest::kPatches8Bit)
               : std::span<const BarsPatch>(videotest::kPatchesFloat);
    std::vector<BarsPatch> flat;
    std::copy_if(all.begin(), all.end(), std::back_inserter(flat),
                 [](const BarsPatch& patch) { return patch.fill == videotest::kFlat; });
    return flat;
}

struct Codes {
    int y, cb, cr;
};

// The 10-bit codes of a BT.601 8-bit colour: the same codes for SD, the
// BT.709 codes of the same R′G′B′ for HD.
Codes ExpectedCodes(const BarsPatch& patch, bool bt709) {
    if (!bt709) return {4 * patch.y, 4 * patch.cb, 4 * patch.cr};
    const double y = (patch.y - 16) / 219.0, cb = (patch.cb - 128) / 224.0,
                 cr = (patch.cr - 128) / 224.0;
    const double r = y + 1.402 * cr, b = y + 1.772 * cb;
    const double g = (y - 0.299 * r - 0.114 * b) / 0.587;
    const double y709 = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    return {static_cast<int>(std::lround(64 + 876 * y709)),
            static_cast<int>(std::lround(512 + 896 * (b - y709) / 1.8556)),
            static_cast<int>(std::lround(512 + 896 * (r - y709) / 1.5748))};
}

void ExpectPatches(const std::vector<uint16_t>& decoded, int32_t width, int32_t height, bool sdBars,
                   bool bt709, int tolerance) {
    const std::size_t pixels = static_cast<std::size_t>(width) * height;
    ASSERT_GE(decoded.size(), 2 * pixels);
    for (const BarsPatch& patch : FlatPatches(sdBars)) {
        const auto x = static_cast<std::size_t>(width * (patch.left + patch.right) / 2);
        const auto line = static_cast<std::size_t>(height * (patch.top + patch.bottom) / 2);
        const std::size_t chroma = line * (width / 2) + x / 2;
        const Codes expected = ExpectedCodes(patch, bt709);
        EXPECT_NEAR(decoded[line * width + x], expected.y, tolerance)
            << "patch at " << x << "," << line;
        EXPECT_NEAR(decoded[pixels + chroma], expected.cb, tolerance)
            << "patch at " << x << "," << line;
        EXPECT_NEAR(decoded[pixels + pixels / 2 + chroma], expected.cr, tolerance)
            << "patch at " << x << "," << line;
    }
}

struct LossyCase {
    const char* file;
    const char* codec;
    int32_t width, height;
    bool hd;
};

TEST_F(LeaderProgram, LossyCodecsKeepEveryBarPatchWithinFourCodes) {
    constexpr LossyCase kCases[] = {
        {"hd.mov", "prores-hq", 640, 360, true},
        {"hd.mxf", "dnxhr-hqx", 640, 360, true},
        {"ntsc.mov", "prores-hq", 720, 486, false},
        {"pal.mxf", "dnxhr-hqx", 720, 576, false},
    };
    for (const LossyCase& c : kCases) {
        SCOPED_TRACE(c.file);
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        const fs::path file = Leader(c.file, {"--frame-size", size, "--codec", c.codec,
                                              "--bars-seconds", "0.04", "--black-seconds", "0"});
        const std::vector<uint16_t> decoded = Words(hosttests::DecodedVideo(file.string()));
        ASSERT_EQ(decoded.size(), 2 * static_cast<std::size_t>(c.width) * c.height);
        ExpectPatches(decoded, c.width, c.height, !c.hd, c.hd, 4);
    }
}

// ---------------------------------------------------------------------------
// The sound: the module's samples, requested frame by frame, rounded to 24 bits.

struct SoundCase {
    const char* name;
    std::vector<std::string> options;
    ToneSettings settings;
    std::vector<int> fileOrder;  // the module channel of each file channel
    Rate rate;
};

ToneSettings Settings(int32_t channels, int32_t mode, int32_t format, float frequency) {
    ToneSettings settings = kDefaultToneSettings;
    settings.channelCount = channels;
    settings.channelType = ChannelTypeForCount(channels);
    settings.mode = mode;
    settings.identifierFormat = format;
    settings.frequency = frequency;
    return settings;
}

// What the module gives for the first `frames` frames, asked for frame by
// frame, as interleaved 24-bit codes in FFmpeg's 32-bit words.
std::vector<int32_t> ModuleSound(const SoundCase& c, int64_t frames) {
    std::vector<int32_t> codes;
    const std::size_t channels = c.fileOrder.size();
    for (int64_t frame = 0; frame < frames; ++frame) {
        const int64_t start = SamplesBefore(frame, c.rate);
        const auto count = static_cast<uint32_t>(SamplesBefore(frame + 1, c.rate) - start);
        std::vector<std::vector<float>> buffers(channels, std::vector<float>(count));
        std::vector<float*> table;
        for (std::vector<float>& buffer : buffers) table.push_back(buffer.data());
        AudioRequest request{};
        request.startSample = start;
        request.sampleCount = count;
        request.channelBuffers = table.data();
        request.storedSettings = &c.settings;
        EXPECT_EQ(testsupport::TheModule().RenderAudio(request), 0);
        for (uint32_t s = 0; s < count; ++s) {
            for (const int channel : c.fileOrder) {
                const double scaled = std::clamp(
                    static_cast<double>(buffers[channel][s]) * 8388608.0, -8388608.0, 8388607.0);
                codes.push_back(static_cast<int32_t>(std::lrint(scaled)) * 256);
            }
        }
    }
    return codes;
}

void PrintTo(const SoundCase& c, std::ostream* out) {
    *out << c.name << " at " << c.rate.option;
}

class LeaderSound : public LeaderProgram, public testing::WithParamInterface<SoundCase> {};

TEST_P(LeaderSound, IsTheModulesSoundSampleForSampleThenSilence) {
    const SoundCase& c = GetParam();
    std::vector<std::string> options = c.options;
    options.insert(options.end(), {"--rate", c.rate.option, "--frame-size", "16x16",
                                   "--bars-seconds", "2", "--black-seconds", "0.5"});
    const fs::path file = Leader("sound.mkv", options);
    const int64_t barsFrames = c.rate.denominator == 1 ? 50 : 60;
    const int64_t blackFrames = c.rate.denominator == 1 ? 13 : 15;  // 12.5 and 14.985 rounded
    std::vector<int32_t> expected = ModuleSound(c, barsFrames);
    expected.resize(static_cast<std::size_t>(SamplesBefore(barsFrames + blackFrames, c.rate)) *
                        c.fileOrder.size(),
                    0);
    const std::vector<int32_t> decoded = Samples(hosttests::DecodedAudio(file.string()));
    ASSERT_EQ(decoded.size(), expected.size());
    const auto mismatch = std::mismatch(decoded.begin(), decoded.end(), expected.begin());
    EXPECT_EQ(mismatch.first, decoded.end())
        << "first difference at sample " << (mismatch.first - decoded.begin()) / c.fileOrder.size();
}

std::vector<SoundCase> AllSounds() {
    const std::vector<int> stereo = {0, 1}, surround = {0, 1, 4, 5, 2, 3};
    std::vector<SoundCase> cases;
    for (const Rate& rate : {kRate25, kRate2997}) {
        cases.push_back({"EBU stereo",
                         {"--identify", "EBU Stereo (1000 Hz)"},
                         Settings(2, kModeIdentifyChannels, 0, 1000.0f),
                         stereo,
                         rate});
        cases.push_back({"BLITS",
                         {"--channels", "5.1", "--identify", "BLITS (5.1)"},
                         Settings(6, kModeIdentifyChannels, 3, 1000.0f),
                         surround,
                         rate});
        cases.push_back({"steady 997 Hz",
                         {"--frequency", "997"},
                         Settings(2, kModeSteadyTone, 0, 997.0f),
                         stereo,
                         rate});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Clips, LeaderSound, testing::ValuesIn(AllSounds()));

// At 768 kHz a 23.976 frame holds 32032 samples, more than the host asks for
// at once: the frame's span is asked for in parts, and none is lost.
TEST_F(LeaderProgram, FramesLongerThanOneRequestKeepEverySample) {
    const fs::path file =
        Leader("fast.mkv", {"--sample-rate", "768000", "--rate", "23.976", "--frame-size", "16x16",
                            "--bars-seconds", "0.25", "--black-seconds", "0"});
    auto audio = ProbeStream(file.string(), "a:0", "stream=sample_rate");
    EXPECT_EQ(audio["sample_rate"], "768000");
    // 6 frames (0.25 s is 5.994 frames) of 32032 samples, two channels.
    const std::vector<int32_t> sound = Samples(hosttests::DecodedAudio(file.string()));
    ASSERT_EQ(sound.size(), 6u * 32032 * 2);
    // A steady tone has no silent stretch; a part left unwritten would be one.
    std::size_t longestZeros = 0;
    for (std::size_t i = 0, run = 0; i < sound.size(); i += 2) {
        run = sound[i] == 0 ? run + 1 : 0;
        longestZeros = std::max(longestZeros, run);
    }
    EXPECT_LT(longestZeros, 4u);
    // Sample for sample the module's sound, each frame asked for as the host
    // asks: from the frame's start, then from where the first part ended.
    ToneSettings settings = Settings(2, kModeSteadyTone, 0, 1000.0f);
    settings.sampleRate = 768000.0f;
    std::vector<int32_t> expected;
    constexpr uint32_t kFrameSamples = 32032, kLongestRequest = 16384;
    for (int64_t frame = 0; frame < 6; ++frame) {
        for (uint32_t done = 0; done < kFrameSamples;) {
            const uint32_t part = std::min(kFrameSamples - done, kLongestRequest);
            std::vector<float> left(part), right(part);
            std::vector<float*> table = {left.data(), right.data()};
            AudioRequest request{};
            request.startSample = frame * kFrameSamples + done;
            request.sampleCount = part;
            request.channelBuffers = table.data();
            request.storedSettings = &settings;
            ASSERT_EQ(testsupport::TheModule().RenderAudio(request), 0);
            for (uint32_t s = 0; s < part; ++s) {
                for (const float sample : {left[s], right[s]}) {
                    const double scaled =
                        std::clamp(static_cast<double>(sample) * 8388608.0, -8388608.0, 8388607.0);
                    expected.push_back(static_cast<int32_t>(std::lrint(scaled)) * 256);
                }
            }
            done += part;
        }
    }
    const auto mismatch = std::mismatch(sound.begin(), sound.end(), expected.begin());
    EXPECT_EQ(mismatch.first, sound.end())
        << "first difference at sample " << (mismatch.first - sound.begin()) / 2;
}

// The host's own line-up check, which knows BLITS from its published tables
// and not from the module, finds every channel of a default-length 5.1
// leader where it belongs, the right way up and in time, in every container.
TEST_F(LeaderProgram, VerifyFindsBlitsInItsPlaceInEveryContainer) {
    for (const char* name : {"blits.mov", "blits.mxf", "blits.mkv"}) {
        SCOPED_TRACE(name);
        const fs::path file = Leader(name, {"--channels", "5.1", "--identify", "BLITS (5.1)",
                                            "--frame-size", "16x16", "--codec", "prores-hq"});
        const Outcome outcome =
            hosttests::RunProgram(BARSANDTONE_PROGRAM, {"verify", file.string()}, mRoot);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.out << outcome.err;
        EXPECT_NE(outcome.out.find("blits, confidence"), std::string::npos) << outcome.out;
    }
}

// ---------------------------------------------------------------------------
// The defaults, the timecode of the whole leader, refusals and interruptions.

// The default leader (60 s of bars, 30 s of black, each rounded to whole
// frames) ends on the programme start at every rate, drop-frame or not: the
// frame after its last is 01:00:00:00. The first frame's timecode follows from
// the frame count: at 29.97 drop-frame 00:58:30;00 to 01:00:00;00 is 2698
// frames (minute 59 skips two frame numbers), so 2697 frames start a frame later.
TEST_F(LeaderProgram, TheDefaultLeaderEndsExactlyOnTheProgrammeStartAtEveryRate) {
    struct Case {
        const char* rate;
        bool nonDrop;
        const char* first;
        const char* last;
        const char* next;
        const char* frames;  // 60 s and 30 s, each rounded
    };
    // clang-format off
    constexpr Case kCases[] = {
        {"23.976", false, "00:58:30:02", "00:59:59:23", "01:00:00:00", "2158"},  // 1439 + 719
        {"24",     false, "00:58:30:00", "00:59:59:23", "01:00:00:00", "2160"},
        {"25",     false, "00:58:30:00", "00:59:59:24", "01:00:00:00", "2250"},
        {"29.97",  false, "00:58:30;01", "00:59:59;29", "01:00:00;00", "2697"},  // 1798 + 899
        {"29.97",  true,  "00:58:30:03", "00:59:59:29", "01:00:00:00", "2697"},
        {"30",     false, "00:58:30:00", "00:59:59:29", "01:00:00:00", "2700"},
        {"50",     false, "00:58:30:00", "00:59:59:49", "01:00:00:00", "4500"},
        {"59.94",  false, "00:58:30;02", "00:59:59;59", "01:00:00;00", "5394"},  // 3596 + 1798
        {"59.94",  true,  "00:58:30:06", "00:59:59:59", "01:00:00:00", "5394"},
        {"60",     false, "00:58:30:00", "00:59:59:59", "01:00:00:00", "5400"},
    };
    // clang-format on
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.rate) + (c.nonDrop ? " non-drop" : ""));
        std::vector<std::string> options = {"--frame-size", "8x8", "--rate", c.rate};
        if (c.nonDrop) options.push_back("--non-drop");
        options.push_back((mRoot / "l.mov").string());
        const Outcome outcome = Run(options);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        const std::string line =
            std::string("timecode: ") + c.first + " to " + c.last + "; the next frame is " + c.next;
        EXPECT_NE(outcome.out.find(line), std::string::npos) << outcome.out;
        EXPECT_NE(outcome.out.find(std::string("  programme  ") + c.next), std::string::npos)
            << outcome.out;
        auto video =
            ProbeStream((mRoot / "l.mov").string(), "v:0", "stream=nb_frames:stream_tags=timecode");
        EXPECT_EQ(video["TAG:timecode"], c.first);
        EXPECT_EQ(video["nb_frames"], c.frames);
    }
}

// At 29.97 with --non-drop the timecode counts every frame: 90 s of clock
// time are 2697 frames (90 x 30000/1001 = 2697.3), laid back from the
// programme start 01:00:00:00 (frame 108000 at 30 a second): the first is
// frame 105303, 00:58:30:03, the last 00:59:59:29, written with ':'.
TEST_F(LeaderProgram, ANonDropLeaderCountsEveryFrame) {
    const fs::path file = mRoot / "nd.mov";
    const Outcome outcome =
        Run({"--frame-size", "8x8", "--rate", "29.97", "--non-drop", file.string()});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_NE(
        outcome.out.find("timecode: 00:58:30:03 to 00:59:59:29; the next frame is 01:00:00:00"),
        std::string::npos)
        << outcome.out;
    auto video = ProbeStream(file.string(), "v:0", "stream=nb_frames:stream_tags=timecode");
    EXPECT_EQ(video["TAG:timecode"], "00:58:30:03");
    EXPECT_EQ(video["nb_frames"], "2697");
}

// --timecode alone still starts the leader there (and the programme starts
// where it ends); with --programme-start too, the last black stretches or
// shrinks to meet it.
TEST_F(LeaderProgram, TheTimecodeStartsTheLeaderAndTheProgrammeStartStretchesTheBlack) {
    struct Case {
        std::vector<std::string> options;
        const char* first;
        const char* next;
        const char* frames;
        const char* note;  // in the timeline
    };
    const Case kCases[] = {
        {{"--timecode", "10:00:00:00", "--sections", "bars:2,black:1"},
         "10:00:00:00",
         "10:00:03:00",
         "75",
         "  black      10:00:02:00  10:00:02:24        25"},
        {{"--timecode", "00:59:50:00", "--programme-start", "01:00:00:00", "--sections",
          "bars:2,black:1"},
         "00:59:50:00",
         "01:00:00:00",
         "250",
         "200      384000  (stretched from 25 to meet the programme start)"},
        {{"--timecode", "09:59:59:00", "--programme-start", "10:00:00:00", "--sections",
          "bars:12f,black:30"},
         "09:59:59:00",
         "10:00:00:00",
         "25",
         "13       24960  (shrunk from 750 to meet the programme start)"},
        {{"--rate", "29.97", "--programme-start", "10:00:00;00", "--sections", "bars:60f,black:2"},
         "09:59:56;00",
         "10:00:00;00",
         "120",
         "60       96096  (rounded from 59.940 frames)"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.first);
        std::vector<std::string> options = c.options;
        const fs::path file = mRoot / "t.mkv";
        options.insert(options.end(), {"--frame-size", "8x8", file.string()});
        const Outcome outcome = Run(options);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_NE(outcome.out.find(std::string("the next frame is ") + c.next), std::string::npos)
            << outcome.out;
        EXPECT_NE(outcome.out.find(c.note), std::string::npos) << outcome.out;
        auto video = ProbeStream(file.string(), "v:0", "stream_tags=timecode:format_tags=timecode");
        EXPECT_EQ(hosttests::TimecodeTag(video), c.first);
        const std::string frames = hosttests::Trimmed(hosttests::ToolOutput(
            "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
            "stream=nb_read_frames -of csv=p=0 " +
            hosttests::ShellQuoted(file.string())));
        EXPECT_EQ(frames, c.frames);
    }
}

// --plan prints the timeline and writes nothing; the summary after writing
// prints the same, and ffprobe reads back its first timecode and its frames.
TEST_F(LeaderProgram, ThePlanIsTheTimelineTheSummaryPrintsAndFfprobeReadsBack) {
    const std::vector<std::string> options = {"--rate",       "29.97",
                                              "--frame-size", "8x8",
                                              "--sections",   "bars:2,black:48f,bars:0.5,black:1"};
    const fs::path file = mRoot / "new" / "plan.mkv";
    std::vector<std::string> planOptions = options;
    planOptions.insert(planOptions.end(), {"--plan", file.string()});
    const Outcome plan = Run(planOptions);
    ASSERT_EQ(plan.exitCode, 0) << plan.err;
    EXPECT_FALSE(fs::exists(mRoot / "new"));
    // 2 s and 0.5 s at 29.97 are 59.94 and 14.985 frames, rounded to 60 and
    // 15; 1 s is 29.97, rounded to 30. 48 frames of 48000 / 29.97 samples are 76876.8, rounded
    // at each end; from 01:00:00;00 back 153 frames is 00:59:54;27.
    // clang-format off
    constexpr const char* kLines[] = {
        "  bars       00:59:54;27  00:59:56;26        60       96096  (rounded from 59.940 frames)\n",
        "  black      00:59:56;27  00:59:58;14        48       76877\n",
        "  bars       00:59:58;15  00:59:58;29        15       24024  (rounded from 14.985 frames)\n",
        "  black      00:59:59;00  00:59:59;29        30       48048  (rounded from 29.970 frames)\n",
        "  programme  01:00:00;00\n",
    };
    // clang-format on
    for (const char* line : kLines) EXPECT_NE(plan.out.find(line), std::string::npos) << line;
    // Each rounding is said once on stderr, and shown in the plan.
    for (const char* said : {"--sections bars:2 is 59.940 frames at 29.97 fps; rounded to 60",
                             "--sections bars:0.5 is 14.985 frames at 29.97 fps; rounded to 15",
                             "--sections black:1 is 29.970 frames at 29.97 fps; rounded to 30"}) {
        const std::size_t at = plan.err.find(said);
        EXPECT_NE(at, std::string::npos) << said << plan.err;
        EXPECT_EQ(plan.err.find(said, at + 1), std::string::npos) << said << plan.err;
    }
    EXPECT_EQ(plan.err.find("black:48f"), std::string::npos) << plan.err;

    fs::create_directories(file.parent_path());
    std::vector<std::string> writeOptions = options;
    writeOptions.push_back(file.string());
    const Outcome written = Run(writeOptions);
    ASSERT_EQ(written.exitCode, 0) << written.err;
    const std::string table = plan.out.substr(plan.out.find("  timecode: "));
    EXPECT_NE(written.out.find(table), std::string::npos) << written.out << table;
    auto video = ProbeStream(file.string(), "v:0", "stream_tags=timecode:format_tags=timecode");
    EXPECT_EQ(hosttests::TimecodeTag(video), "00:59:54;27");
    EXPECT_EQ(hosttests::Trimmed(hosttests::ToolOutput(
                  "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                  "stream=nb_read_frames -of csv=p=0 " +
                  hosttests::ShellQuoted(file.string()))),
              "153");
    EXPECT_EQ(Samples(hosttests::DecodedAudio(file.string())).size(),
              (96096u + 76877 + 24024 + 48048) * 2);
}

// ---------------------------------------------------------------------------
// The slate, read by OCR.

std::string WithoutSpaces(const std::string& text) {
    std::string kept;
    for (const char c : text) {
        if (std::isspace(static_cast<unsigned char>(c)) == 0) kept.push_back(c);
    }
    return kept;
}

// The luma of frame `frame` of the file as a grey picture, read by tesseract,
// without its spaces and line breaks (which OCR finds or loses between
// letters: "L R" may come back "LR").
std::string OcrText(const fs::path& file, int frame, const fs::path& scratch,
                    const std::string& crop = "", const std::string& tesseractOptions = "") {
    const fs::path picture = scratch / "frame.pgm";
    hosttests::ToolOutput("ffmpeg -v error -y -i " + hosttests::ShellQuoted(file.string()) +
                          " -vf 'select=eq(n\\," + std::to_string(frame) + ")" + crop +
                          "' -frames:v 1 -pix_fmt gray " +
                          hosttests::ShellQuoted(picture.string()));
    const std::string raw =
        hosttests::ToolOutput("tesseract " + hosttests::ShellQuoted(picture.string()) + " - " +
                              tesseractOptions + " 2>/dev/null");
    return WithoutSpaces(raw);
}

TEST_F(LeaderProgram, TheSlateIsLegibleAtEveryRasterWithEveryFieldGiven) {
    const fs::path slateFile = mRoot / "slate.json";
    std::ofstream(slateFile) << R"({"Title": "Northern Lights", "Episode": "Four"})";
    struct Case {
        const char* size;
        const char* file;
    };
    for (const Case& c :
         {Case{"1920x1080", "hd.mkv"}, Case{"1280x720", "720.mkv"}, Case{"720x576", "pal.mkv"}}) {
        SCOPED_TRACE(c.size);
        const fs::path file = Leader(
            c.file, {"--frame-size", c.size, "--sections", "slate:1,black:1", "--slate",
                     slateFile.string(), "--slate-field", "Clock number=NLT 4471", "--slate-field",
                     "Notes=Delivered with stereo and surround mixes on separate reels "
                     "for the overseas distributors",
                     "--programme-duration", "00:52:10:00", "--channels", "5.1"});
        const std::string text = OcrText(file, 0, mRoot);
        // clang-format off
        const std::vector<std::string> parts = {
                 "Title", "Northern Lights", "Episode", "Four", "Clock number", "NLT 4471",
                 "Notes", "Delivered with stereo and surround mixes", "separate reels",
                 "overseas distributors",
                 "Picture", std::string(c.size) + " at 25 fps",
                 "Codec", "FFV1 version 3, lossless", "Audio", "5.1: L R C LFE Ls Rs",
                 "Line-up", "steady tone, 1000 Hz", "Programme start", "01:00:00:00",
                 "Duration", "00:52:10:00", "Programme in 2 s"};
        // clang-format on
        for (const std::string& part : parts) {
            EXPECT_NE(text.find(WithoutSpaces(part)), std::string::npos) << part << " in " << text;
        }
        // Legal video levels only: luma 64 to 940, chroma 64 to 960.
        const std::vector<uint16_t> picture = Words(hosttests::DecodedVideo(file.string()));
        const auto lumaWords = static_cast<std::ptrdiff_t>(
            std::stoi(c.size) *
            std::stoi(std::string(c.size).substr(std::string(c.size).find('x') + 1)));
        const auto [lowY, highY] =
            std::minmax_element(picture.begin(), picture.begin() + lumaWords);
        const auto [lowC, highC] =
            std::minmax_element(picture.begin() + lumaWords, picture.begin() + 2 * lumaWords);
        EXPECT_GE(*lowY, 64);
        EXPECT_LE(*highY, 940);
        EXPECT_GE(*lowC, 64);
        EXPECT_LE(*highC, 960);
        EXPECT_GT(*highY, 900);  // white text on the card
    }
}

// The file's fields in its order, then each --slate-field in the order given;
// --slate-no-technical leaves out what the leader knows.
TEST_F(LeaderProgram, TheSlateShowsTheFieldsInTheOrderGiven) {
    const fs::path slateFile = mRoot / "slate.json";
    std::ofstream(slateFile) << R"({"Zulu": "first", "Alpha": "second"})";
    const fs::path file =
        Leader("order.mkv", {"--frame-size", "640x360", "--sections", "slate:1", "--slate",
                             slateFile.string(), "--slate-field", "Mike=third", "--slate-field",
                             "Bravo=fourth", "--slate-no-technical"});
    const std::string text = OcrText(file, 0, mRoot);
    const std::size_t zulu = text.find("Zulufirst"), alpha = text.find("Alphasecond"),
                      mike = text.find("Mikethird"), bravo = text.find("Bravofourth");
    ASSERT_NE(bravo, std::string::npos) << text;
    EXPECT_LT(zulu, alpha) << text;
    EXPECT_LT(alpha, mike) << text;
    EXPECT_LT(mike, bravo) << text;
    EXPECT_EQ(text.find("Codec"), std::string::npos) << text;
}

// ---------------------------------------------------------------------------
// The delivery leader: bars, black, slate and a countdown whose sync frame
// carries the flash and the pop.

// One decoded 10-bit 4:2:2 frame of a picture `width` × `height`.
struct DecodedFrame {
    const uint16_t* words;
    int32_t width, height;

    uint16_t Luma(int32_t x, int32_t line) const { return words[line * width + x]; }
    bool AllLuma(uint16_t code) const {
        return std::all_of(words, words + width * height, [code](uint16_t y) { return y == code; });
    }
    bool NeutralChroma() const {
        return std::all_of(words + width * height, words + 2 * width * height,
                           [](uint16_t c) { return c == 512; });
    }
};

DecodedFrame FrameOf(const std::vector<uint16_t>& pictures, int64_t frame, int32_t width,
                     int32_t height) {
    return {pictures.data() + frame * 2 * width * height, width, height};
}

// What a frame shows, told by outside evidence: black is Y' 64 all over, the
// flash Y' 940 all over; the slate's background is R'G'B' 20/255 grey (Y' 64 +
// 876 × 20 / 255 = 132.7) and the countdown's 51/255 (Y' 239.2); the bars' top
// left corner is the 40 % grey patch (BT.601 Y 104: 4 × 104, the same in BT.709).
const char* Shows(const DecodedFrame& frame) {
    if (frame.AllLuma(64)) return "black";
    if (frame.AllLuma(940)) return "flash";
    switch (frame.Luma(2, 2)) {
        case 133: return "slate";
        case 239: return "countdown";
        case 416: return "bars";
        default: return "something else";
    }
}

TEST_F(LeaderProgram, TheDeliveryLeaderHasEachSectionFromItsFirstFrame) {
    constexpr int32_t kWidth = 640, kHeight = 360;
    const Outcome outcome =
        Run({"--frame-size", "640x360", "--sections", "bars:2,black:1,slate:2,countdown:5,black:0",
             "--slate-field", "Title=Northern Lights", (mRoot / "delivery.mkv").string()});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    // 50 + 25 + 50 + 125 frames back from 01:00:00:00; the sync frame 2 s before it.
    for (const char* line :
         {"  bars       00:59:50:00  00:59:51:24        50       96000\n",
          "  black      00:59:52:00  00:59:52:24        25       48000\n",
          "  slate      00:59:53:00  00:59:54:24        50       96000\n",
          "  countdown  00:59:55:00  00:59:59:24       125      240000\n", "  black      (none)\n",
          "  sync frame 00:59:58:00 (frame 200): the flash, and the pop in "
          "samples 384000 to 385919\n",
          "  programme  01:00:00:00\n"}) {
        EXPECT_NE(outcome.out.find(line), std::string::npos) << line << outcome.out;
    }
    const fs::path file = mRoot / "delivery.mkv";
    const std::vector<uint16_t> pictures = Words(hosttests::DecodedVideo(file.string()));
    ASSERT_EQ(pictures.size(), 250u * 2 * kWidth * kHeight);
    struct Boundary {
        int64_t frame;
        const char* before;
        const char* from;
    };
    constexpr Boundary kBoundaries[] = {{0, nullptr, "bars"},        {50, "bars", "black"},
                                        {75, "black", "slate"},      {125, "slate", "countdown"},
                                        {200, "countdown", "flash"}, {201, "flash", "black"}};
    for (const Boundary& b : kBoundaries) {
        SCOPED_TRACE(b.frame);
        if (b.before != nullptr) {
            EXPECT_STREQ(Shows(FrameOf(pictures, b.frame - 1, kWidth, kHeight)), b.before);
        }
        EXPECT_STREQ(Shows(FrameOf(pictures, b.frame, kWidth, kHeight)), b.from);
    }
    EXPECT_STREQ(Shows(FrameOf(pictures, 249, kWidth, kHeight)), "black");
    EXPECT_TRUE(FrameOf(pictures, 200, kWidth, kHeight).NeutralChroma());
    // The first bars frame: every flat patch of the HD bars.
    for (const BarsPatch& patch : FlatPatches(false)) {
        const auto x = static_cast<int32_t>(kWidth * (patch.left + patch.right) / 2);
        const auto line = static_cast<int32_t>(kHeight * (patch.top + patch.bottom) / 2);
        EXPECT_NEAR(pictures[line * kWidth + x], ExpectedCodes(patch, true).y, 1);
    }
    EXPECT_NE(OcrText(file, 75, mRoot).find("NorthernLights"), std::string::npos);
    // The countdown starts at its length in seconds and is 3 on its last second before the sync.
    // The numeral alone: the middle of the ring, without its circles.
    EXPECT_EQ(OcrText(file, 125, mRoot, ",crop=ih*0.4:ih*0.4", "--psm 8"), "5");
    EXPECT_EQ(OcrText(file, 199, mRoot, ",crop=ih*0.4:ih*0.4", "--psm 8"), "3");
}

// The pop: on every channel, one frame's span of 1 kHz at the line-up level
// starting at the sync frame's first sample (a sine from zero phase), and
// digital silence in the rest of the countdown; the flash is that frame alone.
TEST_F(LeaderProgram, ThePopIsTheSyncFramesSpanOfToneAndTheFlashThatFrameAlone) {
    struct Case {
        const char* rate;
        int32_t numerator, denominator, base;
        int64_t frames;  // countdown:4 at the rate, rounded
    };
    constexpr Case kCases[] = {{"23.976", 24000, 1001, 24, 96},
                               {"25", 25, 1, 25, 100},
                               {"29.97", 30000, 1001, 30, 120},
                               {"50", 50, 1, 50, 200},
                               {"59.94", 60000, 1001, 60, 240}};
    constexpr int kChannels = 6;
    const double amplitude = std::pow(10.0, -18.0 / 20.0);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.rate);
        const fs::path file =
            Leader("pop.mkv", {"--frame-size", "64x36", "--rate", c.rate, "--sections",
                               "countdown:4", "--channels", "5.1", "--level", "-18"});
        const Rate rate = {c.rate, c.numerator, c.denominator, ""};
        const int64_t sync = c.frames - 2 * c.base;
        const int64_t first = SamplesBefore(sync, rate), end = SamplesBefore(sync + 1, rate);
        const std::vector<int32_t> sound = Samples(hosttests::DecodedAudio(file.string()));
        ASSERT_EQ(sound.size(), SamplesBefore(c.frames, rate) * kChannels);
        int64_t worst = 0, strayed = 0;
        for (int64_t sample = 0; sample < static_cast<int64_t>(sound.size() / kChannels);
             ++sample) {
            const bool inPop = sample >= first && sample < end;
            const double expected =
                inPop ? std::round(amplitude *
                                   std::sin(2.0 * M_PI * 1000.0 *
                                            static_cast<double>(sample - first) / 48000.0) *
                                   8388608.0)
                      : 0.0;
            for (int channel = 0; channel < kChannels; ++channel) {
                const int32_t code = sound[sample * kChannels + channel] / 256;
                if (!inPop && code != 0) ++strayed;
                worst = std::max(worst, static_cast<int64_t>(std::abs(code - expected)));
            }
        }
        EXPECT_EQ(strayed, 0);
        // The module's sine drifts by up to 1.75e-7 radians a cycle within a
        // request: about 10 codes of 2^23 after 40 cycles. A pop a sample
        // early or late, or 0.1 dB off, is 10^4 codes or more away.
        EXPECT_LE(worst, 100);
        const std::vector<uint16_t> pictures = Words(hosttests::DecodedVideo(file.string()));
        for (int64_t frame = 0; frame < c.frames; ++frame) {
            const DecodedFrame decoded = FrameOf(pictures, frame, 64, 36);
            EXPECT_EQ(decoded.AllLuma(940), frame == sync) << "frame " << frame;
            EXPECT_EQ(decoded.AllLuma(64), frame > sync) << "frame " << frame;
        }
    }
}

// A slate file that is not an object of strings, and the slate's options
// without a slate, are refused before anything is written.
TEST_F(LeaderProgram, RefusesSlateFilesThatAreNotAnObjectOfStrings) {
    struct Case {
        const char* json;  // null: no such file
        std::vector<std::string> options;
        const char* messagePart;
    };
    const Case kCases[] = {
        {R"(["Title", "Northern Lights"])", {}, "must hold a JSON object of strings"},
        {R"({"Title": "Northern Lights", "Episode": 4})",
         {},
         "the value of \"Episode\" is not a string"},
        {R"({"Title": {"Main": "Northern Lights"}})", {}, "the value of \"Title\" is not a string"},
        {R"({"Title": "Northern)", {}, "is not JSON"},
        {nullptr, {}, "cannot read the file"},
        {R"({"Title": "Northern Lights"})",
         {"--sections", "bars:1,black:1"},
         "the slate's options need a slate"},
        {nullptr,
         {"--sections", "slate:1", "--slate-field", "=Northern Lights"},
         "--slate-field needs KEY=VALUE"},
        {nullptr,
         {"--sections", "slate:1", "--slate-field", "Title"},
         "--slate-field needs KEY=VALUE"},
        {nullptr,
         {"--sections", "slate:1", "--slate-field", "Title=\xff\xfe"},
         "is not UTF-8 text"},
        {nullptr, {"--programme-duration", "00:52:10:00"}, "the slate's options need a slate"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.messagePart);
        std::vector<std::string> options = c.options;
        if (c.options.empty() || c.json != nullptr) {
            const fs::path json = mRoot / "slate.json";
            fs::remove(json);
            if (c.json != nullptr) std::ofstream(json) << c.json;
            options.insert(options.end(), {"--slate", json.string()});
            if (c.options.empty()) options.insert(options.end(), {"--sections", "slate:1"});
        }
        options.push_back((mRoot / "new" / "slate.mkv").string());
        const Outcome outcome = Run(options);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_NE(outcome.err.find(c.messagePart), std::string::npos) << outcome.err;
        EXPECT_FALSE(fs::exists(mRoot / "new"));
    }
}

struct Refusal {
    std::vector<std::string> options;
    const char* file;
    const char* messagePart;
    std::vector<std::string> environment = {};  // "NAME=value" each
};

class LeaderRefusal : public LeaderProgram, public testing::WithParamInterface<Refusal> {};

TEST_P(LeaderRefusal, SaysWhyBeforeWritingAnything) {
    const Refusal& refusal = GetParam();
    std::vector<std::string> options = refusal.options;
    options.push_back((mRoot / "new" / refusal.file).string());
    const Outcome outcome = Run(options, refusal.environment);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_EQ(outcome.err.rfind("barsandtone: ", 0), 0u) << outcome.err;
    EXPECT_NE(outcome.err.find(refusal.messagePart), std::string::npos) << outcome.err;
    EXPECT_FALSE(fs::exists(mRoot / "new"));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(BadInput, LeaderRefusal, testing::Values(
    Refusal{{}, "leader.mp4", "extension must be one of .mov (QuickTime), .mxf (MXF OP1a), .mkv (Matroska)"},
    Refusal{{"--codec", "ffv1"}, "leader.mov", "QuickTime cannot carry FFV1 version 3, lossless; it carries prores-hq, dnxhr-hqx, v210"},
    Refusal{{"--codec", "v210"}, "leader.mkv", "Matroska cannot carry uncompressed 10-bit 4:2:2 (v210); it carries ffv1, prores-hq"},
    Refusal{{"--codec", "h264"}, "leader.mov", "unknown --codec \"h264\"; the codecs are prores-hq, dnxhr-hqx, v210, ffv1"},
    Refusal{{"--sample-rate", "44100"}, "leader.mxf", "MXF OP1a carries sound at 48000 Hz only"},
    Refusal{{"--rate", "29.976"}, "leader.mov", "unknown frame rate \"29.976\""},
    Refusal{{"--timecode", "24:00:00:00"}, "leader.mov", "not a time of day"},
    Refusal{{"--timecode", "00:00:00:25"}, "leader.mov", "the frames run from 00 to 24"},
    Refusal{{"--rate", "29.97", "--timecode", "00:01:00;01"}, "leader.mov", "drop-frame timecode skips frames 00 to 01"},
    Refusal{{"--rate", "29.97", "--non-drop", "--timecode", "01:00:00;00"}, "leader.mov", "counted without dropping frames"},
    Refusal{{"--frame-size", "721x486"}, "leader.mov", "a 4:2:2 frame needs even sides, not 721x486"},
    Refusal{{"--frame-size", "128x72"}, "leader.mxf", "DNxHR HQX needs a frame of at least 256x120"},
    Refusal{{"--bars-seconds", "0", "--black-seconds", "0"}, "leader.mov", "shorter than one frame"},
    Refusal{{"--bars-seconds", "-1"}, "leader.mov", "outside 0 to 3600 seconds"},
    Refusal{{"--identify", "BLITS (5.1)"}, "leader.mov", "BLITS"},
    Refusal{{"--sample-rate", "1000"}, "leader.mov", "a steady tone of 1000 Hz cannot sound in a clip at 1000 Hz"},
    Refusal{{"--frequency", "24000"}, "leader.mkv", "a steady tone of 24000 Hz cannot sound in a clip at 48000 Hz"},
    Refusal{{"--sections", "bars:1,blak:2"}, "leader.mov", "unknown section kind \"blak\" in --sections; the kinds are bars, black"},
    Refusal{{"--sections", "bars:1,,black:2"}, "leader.mov", "has an empty item"},
    Refusal{{"--sections", "bars"}, "leader.mov", "\"bars\" is not KIND:LENGTH"},
    Refusal{{"--sections", "bars:4000"}, "leader.mov", "outside 0 to 3600 seconds"},
    Refusal{{"--sections", "bars:12x"}, "leader.mov", "needs a number"},
    Refusal{{"--sections", "bars:1", "--bars-seconds", "2"}, "leader.mov", "with --sections, give the lengths in the list"},
    Refusal{{"--timecode", "00:59:50:00", "--programme-start", "01:00:00:00"}, "leader.mov", "the leader cannot fit from --timecode 00:59:50:00 to --programme-start 01:00:00:00 (250 frames)"},
    Refusal{{"--timecode", "00:59:50:00", "--programme-start", "01:00:00:00", "--sections", "black:1,bars:1"}, "leader.mov", "so it must be black; the last is bars"},
    Refusal{{"--programme-start", "01:00:00:25"}, "leader.mov", "the frames run from 00 to 24"},
    Refusal{{"--plan", "--codec", "ffv1"}, "leader.mov", "QuickTime cannot carry"},
    Refusal{{"--sections", "countdown:5,bars:1"}, "leader.mov", "only black may follow it; bars does"},
    Refusal{{"--sections", "countdown:5,black:3"}, "leader.mov", "the countdown must hold its sync frame"},
    Refusal{{"--sections", "bars:1,countdown:1"}, "leader.mov", "the countdown must hold its sync frame, 2 s (50 frames at 25 fps)"},
    // The delivery formats: the creation date, rasters and scans, broadcast codecs, tracks and groups.
    Refusal{{"--frame-size", "320x180"}, "leader.mov", "SOURCE_DATE_EPOCH", {"SOURCE_DATE_EPOCH="}},
    Refusal{{"--frame-size", "320x180"}, "leader.mov", "SOURCE_DATE_EPOCH", {"SOURCE_DATE_EPOCH=12x"}},
    Refusal{{"--frame-size", "320x180"}, "leader.mov", "SOURCE_DATE_EPOCH", {"SOURCE_DATE_EPOCH=-1"}},
    Refusal{{"--frame-size", "320x180"}, "leader.mov", "SOURCE_DATE_EPOCH", {"SOURCE_DATE_EPOCH=99999999999999"}},
    Refusal{{"--scan", "interlaced"}, "leader.mxf", "MXF OP1a cannot carry interlaced DNxHR HQX; its interlaced codecs are avc-intra-100, xdcam-hd422"},
    Refusal{{"--scan", "interlaced", "--codec", "dnxhr-hqx"}, "leader.mov", "QuickTime cannot carry interlaced DNxHR HQX; its interlaced codecs are prores-hq, v210"},
    Refusal{{"--scan", "interlaced", "--rate", "50"}, "leader.mov", "interlaced video runs at 30 frames a second at most (60 fields)"},
    Refusal{{"--field-order", "bff"}, "leader.mov", "--field-order is for interlaced video: add --scan interlaced"},
    Refusal{{"--scan", "fields"}, "leader.mov", "--scan must be progressive or interlaced, not \"fields\""},
    Refusal{{"--field-order", "top", "--scan", "interlaced"}, "leader.mov", "--field-order must be bff or tff, not \"top\""},
    Refusal{{"--aspect", "4:3"}, "leader.mov", "--aspect 4:3 does not fit 1920x1080: only 720x486 and 720x576 take a pixel aspect, and other rasters have square pixels"},
    Refusal{{"--aspect", "14:9", "--frame-size", "720x576"}, "leader.mov", "--aspect must be 4:3 or 16:9, not \"14:9\""},
    Refusal{{"--codec", "xdcam-hd422"}, "leader.mov", "QuickTime cannot carry XDCAM HD422 (MPEG-2 4:2:2P@HL, 50 Mbit/s); it carries prores-hq, dnxhr-hqx, v210, avc-intra-100"},
    Refusal{{"--codec", "avc-intra-100", "--rate", "24"}, "leader.mxf", "AVC-Intra 100 (H.264 High 4:2:2 Intra) is defined at 1080i25, 1080i29.97, 1080p23.976, 1080p25, 1080p29.97, 720p50, 720p59.94 only, not 1920x1080 progressive at 24 fps"},
    Refusal{{"--codec", "xdcam-hd422", "--frame-size", "720x576"}, "leader.mxf", "XDCAM HD422 (MPEG-2 4:2:2P@HL, 50 Mbit/s) is defined at"},
    Refusal{{"--codec", "xdcam-hd422", "--scan", "interlaced", "--field-order", "bff"}, "leader.mxf", "XDCAM HD422 (MPEG-2 4:2:2P@HL, 50 Mbit/s) is interlaced top field first only"},
    Refusal{{"--codec", "avc-intra-100", "--scan", "interlaced"}, "leader.mov", "QuickTime cannot carry interlaced AVC-Intra 100 (H.264 High 4:2:2 Intra)"},
    Refusal{{"--audio-tracks", "stereo"}, "leader.mov", "--audio-tracks must be one or mono, not \"stereo\""},
    Refusal{{"--frame-size", "1080i25", "--rate", "29.97"}, "leader.mxf", "--frame-size 1080i25 runs at 25 frames a second; --rate 29.97 contradicts it"},
    Refusal{{"--scan", "progressive", "--frame-size", "576i25"}, "leader.mov", "--frame-size 576i25 is interlaced; --scan progressive contradicts it"},
    Refusal{{"--tracks", "stereo:tone", "--channels", "5.1"}, "leader.mov", "excludes"},
    Refusal{{"--tracks", "stereo:tone", "--identify", "blits"}, "leader.mov", "excludes"},
    Refusal{{"--tracks", "stereo:blits"}, "leader.mov", "--tracks group \"stereo:blits\": BLITS (5.1) is made for 5.1, not stereo"},
    // A group's tone that cannot sound at the clip's rate.
    Refusal{{"--tracks", "stereo:tone,stereo:silence", "--sample-rate", "8000", "--frequency", "4000"}, "leader.mov", "cannot sound in a clip at 8000 Hz"}));
// clang-format on

// Only a regular file is replaced: a pipe (and, as root, a device) under the
// name is refused before anything is written, and stays what it is.
TEST_F(LeaderProgram, ANameThatIsNoRegularFileIsRefusedAndKept) {
    const fs::path pipe = mRoot / "pipe.mov";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::vector<std::pair<fs::path, fs::file_type>> planted = {{pipe, fs::file_type::fifo}};
    if (geteuid() == 0) {
        const fs::path zero = mRoot / "zero.mov";
        ASSERT_EQ(mknod(zero.c_str(), S_IFCHR | 0666, makedev(1, 5)), 0);
        planted.emplace_back(zero, fs::file_type::character);
    }
    for (const auto& [file, type] : planted) {
        SCOPED_TRACE(file);
        const Outcome outcome = Run({"--frame-size", "16x16", file.string()});
        EXPECT_EQ(outcome.exitCode, 1);
        const char* kind = type == fs::file_type::fifo ? "a named pipe" : "a character device";
        EXPECT_EQ(outcome.err,
                  "barsandtone: cannot replace " + file.string() + ": it is " + kind + "\n");
        EXPECT_EQ(fs::symlink_status(file).type(), type);
    }
}

// The longest name the file system takes is written; the hidden name the
// file has on its way into place fits as well.
TEST_F(LeaderProgram, TheLongestNameTheFileSystemTakesIsWritten) {
    const long longest = pathconf(mRoot.c_str(), _PC_NAME_MAX);
    ASSERT_GT(longest, 4);
    const std::string name = std::string(static_cast<std::size_t>(longest) - 4, 'l') + ".mov";
    const Outcome outcome = Run({"--frame-size", "16x16", "--bars-seconds", "0.04",
                                 "--black-seconds", "0", (mRoot / name).string()});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(fs::is_regular_file(mRoot / name));
    const Outcome tooLong = Run({"--frame-size", "16x16", (mRoot / ("l" + name)).string()});
    EXPECT_EQ(tooLong.exitCode, 1);
    EXPECT_NE(tooLong.err.find("bytes long; its folder's file system takes names of at most " +
                               std::to_string(longest)),
              std::string::npos)
        << tooLong.err;
}

// A frame the encoder cannot open is refused by the host in one line of its
// own, before anything is written; none of FFmpeg's lines comes out.
TEST_F(LeaderProgram, AFrameTooLargeForTheEncoderIsRefusedInOneLineOfOurs) {
    const fs::path file = mRoot / "large.mov";
    const Outcome outcome =
        Run({"--codec", "dnxhr-hqx", "--frame-size", "8192x8192", file.string()});
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_EQ(outcome.err.rfind("barsandtone: DNxHR HQX takes frames of at most", 0), 0u)
        << outcome.err;
    EXPECT_EQ(outcome.err.find("[dnxhd"), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find("Cannot allocate memory"), std::string::npos) << outcome.err;
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(LeaderProgram, NeedsExactlyOneFile) {
    for (const std::vector<std::string>& operands :
         {std::vector<std::string>{}, {"a.mov", "b.mov"}}) {
        const Outcome outcome = Run(operands);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_NE(outcome.err.find("leader needs exactly one output file"), std::string::npos)
            << outcome.err;
    }
}

// As ffmpeg and sox do, the leader writes into a folder that exists only.
TEST_F(LeaderProgram, AFolderThatDoesNotExistIsNotMade) {
    const Outcome outcome = Run({"--frame-size", "16x16", (mRoot / "new" / "leader.mov").string()});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err, "barsandtone: no such folder: " + (mRoot / "new").string() + "\n");
    EXPECT_FALSE(fs::exists(mRoot / "new"));
}

TEST_F(LeaderProgram, AnInterruptedLeaderLeavesNothing) {
    fs::create_directories(mRoot / "new");
    const fs::path file = mRoot / "new" / "leader.mov";
    const std::string command =
        "timeout --preserve-status -s INT 2 " + hosttests::ShellQuoted(BARSANDTONE_PROGRAM) +
        " leader --bars-seconds 3600 " + hosttests::ShellQuoted(file.string()) + " 2>" +
        hosttests::ShellQuoted((mRoot / "stderr.txt").string());
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << status;
    EXPECT_NE(hosttests::ReadFile(mRoot / "stderr.txt").find("interrupted"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(mRoot / "new"));
}

TEST_F(LeaderProgram, ItsHelpNamesEveryOptionAndItsDefault) {
    const Outcome outcome = Run({"--help"});
    ASSERT_EQ(outcome.exitCode, 0);
    // clang-format off
    constexpr const char* kParts[] = {
        "--codec NAME",           "(default: the container's)",
        "--rate FPS",             "(default 25)",
        "--bars-seconds N",       "(default 60)",
        "--black-seconds N",      "(default 30)",
        "--timecode HH:MM:SS:FF", "(default 00:58:30:00",
        "--non-drop",
        "--sections LIST",        "(default bars:60,black:30)",
        "bars       bars and tone",   "black      black and silence", "slate      an ident card", "countdown  numerals to 3",
        "--programme-start HH:MM:SS:FF", "(default 01:00:00:00)",
        "--plan",
        "--slate-field KEY=VALUE", "--slate FILE.json", "--slate-no-technical",
        "--programme-duration HH:MM:SS:FF", "(default none)",
        "--frame-size WxH",       "(default 1920x1080)",
        "--pixel-format NAME",    "(default: ycbcr8, the SD bars, for 720x486 and 720x576;",
        "--sample-rate HZ",       "(default 48000)",
        "--channels LAYOUT",      "(default stereo)",
        "--dialog",
        "--frequency HZ",
        "--level DBFS",
        "--identify FORMAT",
        "--module FILE",          "(default: the one beside this program)",
        "averaging each horizontal pair",
    };
    // clang-format on
    for (const char* part : kParts) {
        EXPECT_NE(outcome.out.find(part), std::string::npos) << part;
    }
}

}  // namespace
