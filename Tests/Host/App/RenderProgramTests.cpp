// The barsandtone program end to end: run as a user runs it, its files read
// back with outside tools (sox, sndfile-info, pngtopnm) and its audio compared
// with what the module itself renders.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "HostRecords.h"
#include "ImportSelector.h"
#include "OutsideTools.h"
#include "ScratchFolder.h"
#include "TheModule.h"
#include "ToneSettings.h"

namespace {

namespace fs = std::filesystem;

using hosttests::Outcome;
using hosttests::ReadFile;
using hosttests::ShellQuoted;
using hosttests::ToolOutput;
using hosttests::Trimmed;

// What the outside readers tell about a WAV file.
struct WavFacts {
    std::string channels, rate, samples, bits, encoding, channelMask;
};

WavFacts ProbeWav(const fs::path& file) {
    const std::string name = ShellQuoted(file.string());
    auto soxi = [&](const char* option) {
        return Trimmed(ToolOutput(std::string("soxi -V1 ") + option + " " + name));
    };
    WavFacts facts{soxi("-c"), soxi("-r"), soxi("-s"), soxi("-b"), soxi("-e"), ""};
    std::istringstream info(ToolOutput("sndfile-info " + name));
    for (std::string line; std::getline(info, line);) {
        const auto at = line.find("Channel Mask  : ");
        if (at != std::string::npos)
            facts.channelMask = line.substr(at + 16, line.find(' ', at + 16) - at - 16);
    }
    return facts;
}

// The samples of a WAV file, interleaved, as libsndfile's converter reads
// them (sox passes samples through 32-bit integers, which rounds small floats).
std::vector<float> WavSamples(const fs::path& file, const fs::path& scratch) {
    const fs::path raw = scratch / "samples.raw";
    ToolOutput("sndfile-convert -endian=little -float32 " + ShellQuoted(file.string()) + " " +
               ShellQuoted(raw.string()));
    const std::string bytes = ReadFile(raw);
    fs::remove(raw);
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

// A figure of sox's "stat" effect, such as "Maximum amplitude".
double SoxStat(const fs::path& file, const std::string& figure) {
    std::istringstream report(
        ToolOutput("sox -V1 " + ShellQuoted(file.string()) + " -n stat 2>&1"));
    for (std::string line; std::getline(report, line);) {
        std::string compact;
        std::unique_copy(line.begin(), line.end(), std::back_inserter(compact),
                         [](char a, char b) { return a == ' ' && b == ' '; });
        if (compact.rfind(figure + ":", 0) == 0)
            return std::stod(compact.substr(figure.size() + 1));
    }
    ADD_FAILURE() << "sox stat reports no " << figure;
    return 0.0;
}

// One entry of ffprobe's description of the first stream, such as "channel_layout".
std::string ProbeStream(const fs::path& file, const std::string& entry) {
    return Trimmed(ToolOutput("ffprobe -v error -select_streams a:0 -show_entries stream=" + entry +
                              " -of default=nw=1:nk=1 " + ShellQuoted(file.string())));
}

// One tag of the file as ffprobe reads it, such as "time_reference".
std::string ProbeTag(const fs::path& file, const std::string& tag) {
    return Trimmed(ToolOutput("ffprobe -v error -show_entries format_tags=" + tag +
                              " -of default=nw=1:nk=1 " + ShellQuoted(file.string())));
}

// The overall peak level in dBFS of sox's "stats" effect, as it prints it.
std::string SoxPeakLevel(const fs::path& file) {
    std::istringstream report(
        ToolOutput("sox -V1 " + ShellQuoted(file.string()) + " -n stats 2>&1"));
    for (std::string line; std::getline(report, line);) {
        if (line.rfind("Pk lev dB", 0) == 0) {
            std::istringstream values(line.substr(9));
            std::string overall;
            values >> overall;
            return overall;
        }
    }
    ADD_FAILURE() << "sox stats reports no peak level";
    return "";
}

// A line of sndfile-info's report on the file's broadcast extension, such as
// "Time ref", after its colon.
std::string BroadcastField(const fs::path& file, const std::string& field) {
    std::istringstream report(ToolOutput("sndfile-info --broadcast " + ShellQuoted(file.string())));
    for (std::string line; std::getline(report, line);) {
        if (line.rfind(field + " ", 0) == 0) return Trimmed(line.substr(line.find(':') + 2));
    }
    ADD_FAILURE() << "sndfile-info reports no " << field;
    return "";
}

// What the module renders for a stored record in requests of blockSize
// samples, interleaved in the given order of module channels.
std::vector<float> ModuleSamples(const ToneSettings& settings, int64_t count, int64_t blockSize,
                                 const std::vector<int>& fileOrder) {
    const auto channels = static_cast<std::size_t>(settings.channelCount);
    std::vector<std::vector<float>> buffers(channels, std::vector<float>(count));
    std::vector<float*> table(channels);
    for (int64_t start = 0; start < count; start += blockSize) {
        for (std::size_t c = 0; c < channels; ++c) table[c] = buffers[c].data() + start;
        AudioRequest request{};
        request.startSample = start;
        request.sampleCount = static_cast<uint32_t>(std::min(blockSize, count - start));
        request.channelBuffers = table.data();
        request.storedSettings = &settings;
        EXPECT_EQ(testsupport::TheModule().RenderAudio(request), 0);
    }
    std::vector<float> interleaved;
    for (int64_t i = 0; i < count; ++i) {
        for (const int channel : fileOrder) interleaved.push_back(buffers[channel][i]);
    }
    return interleaved;
}

void ExpectBitIdentical(const std::vector<float>& samples, const std::vector<float>& expected) {
    ASSERT_EQ(samples.size(), expected.size());
    EXPECT_EQ(std::memcmp(samples.data(), expected.data(), samples.size() * sizeof(float)), 0);
}

// Which samples lie in a silence: zero, and so are their neighbours in time.
std::vector<bool> Silences(const std::vector<float>& interleaved, std::size_t channels) {
    std::vector<bool> silent(interleaved.size());
    for (std::size_t i = channels; i + channels < interleaved.size(); ++i) {
        silent[i] = interleaved[i - channels] == 0.0f && interleaved[i] == 0.0f &&
                    interleaved[i + channels] == 0.0f;
    }
    return silent;
}

ToneSettings DefaultsWithChannels(int32_t channels) {
    ToneSettings settings = kDefaultToneSettings;
    settings.channelCount = channels;
    settings.channelType = ChannelTypeForCount(channels);
    return settings;
}

struct Picture {
    int width = 0, height = 0;
    std::string rgb;  // 3 bytes a pixel, top line first

    std::array<int, 3> At(int x, int y) const {
        const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
        return {static_cast<uint8_t>(rgb[at]), static_cast<uint8_t>(rgb[at + 1]),
                static_cast<uint8_t>(rgb[at + 2])};
    }
};

// A PNG file as netpbm decodes it.
Picture ReadPng(const fs::path& file) {
    const std::string ppm = ToolOutput("pngtopnm " + ShellQuoted(file.string()));
    std::istringstream header(ppm);
    std::string magic;
    int maxValue = 0;
    Picture picture;
    header >> magic >> picture.width >> picture.height >> maxValue;
    EXPECT_EQ(magic, "P6");
    EXPECT_EQ(maxValue, 255);
    const auto start = static_cast<std::size_t>(header.tellg()) + 1;
    picture.rgb = ppm.substr(start);
    EXPECT_EQ(picture.rgb.size(), static_cast<std::size_t>(picture.width) * picture.height * 3);
    return picture;
}

class HostProgram : public hosttests::ScratchFolderTest {
  public:
    Outcome Run(const std::vector<std::string>& arguments) const {
        return hosttests::RunProgram(BARSANDTONE_PROGRAM, arguments, mRoot);
    }

    const fs::path& Root() const { return mRoot; }

    // Renders into a new folder under the test's root; the run must succeed.
    fs::path Render(const std::string& folder, std::vector<std::string> options = {}) const {
        const fs::path dir = mRoot / folder;
        options.push_back(dir.string());
        options.insert(options.begin(), "render");
        const Outcome outcome = Run(options);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        // Not a terminal: no progress line, nothing at all on stderr.
        EXPECT_EQ(outcome.err, "");
        return dir;
    }
};

TEST_F(HostProgram, TheDefaultClipIsStereoToneOfFiveSecondsAsTheModuleRendersIt) {
    const Outcome outcome = Run({"render", (mRoot / "clip").string()});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    const fs::path wav = mRoot / "clip" / "audio.wav";
    EXPECT_NE(outcome.out.find(wav.string()), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("1000 Hz at -12.04 dBFS"), std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.err, "");

    const WavFacts facts = ProbeWav(wav);
    EXPECT_EQ(facts.channels, "2");
    EXPECT_EQ(facts.rate, "48000");
    EXPECT_EQ(facts.samples, "240000");
    EXPECT_EQ(facts.bits, "32");
    EXPECT_EQ(facts.encoding, "Floating Point PCM");
    EXPECT_EQ(facts.channelMask, "0x3");
    // No timecode, no broadcast extension.
    EXPECT_EQ(ToolOutput("sndfile-info " + ShellQuoted(wav.string())).find("bext"),
              std::string::npos);

    const std::vector<float> samples = WavSamples(wav, mRoot);
    const std::vector<float> expected =
        ModuleSamples(DefaultsWithChannels(2), 240000, 1024, {0, 1});
    ExpectBitIdentical(samples, expected);

    // A sine at -12.04 dBFS: peak 0.25, RMS 3.01 dB below it.
    EXPECT_NEAR(20.0 * std::log10(SoxStat(wav, "Maximum amplitude")), -12.04, 0.005);
    EXPECT_NEAR(20.0 * std::log10(SoxStat(wav, "RMS amplitude")), -15.05, 0.01);
}

// A clip the host shapes: its options, what the readers must find, and the
// record and channel order the module renders it from.
struct ClipShape {
    const char* name;
    std::vector<std::string> options;
    const char* channels;
    const char* rate;
    const char* samples;
    const char* channelMask;
    const char* layout;  // as ffprobe names it
    float sampleRate;
    int32_t channelCount;
    std::vector<int> fileOrder;  // module channels in file order
};

// clang-format off
const ClipShape kClipShapes[] = {
    {"FivePointOne", {"--channels", "5.1", "--duration", "0.5"}, "6", "48000", "24000", "0x3F", "5.1", 48000.0f, 6, {0, 1, 4, 5, 2, 3}},
    {"Rate96000", {"--sample-rate", "96000", "--duration", "0.25"}, "2", "96000", "24000", "0x3", "stereo", 96000.0f, 2, {0, 1}},
    {"Mono", {"--channels", "1", "--duration", "0.1"}, "1", "48000", "4800", "0x4", "mono", 48000.0f, 1, {0}},
    {"ThreeChannels", {"--channels", "3", "--duration", "0.1"}, "3", "48000", "4800", "0x0", "unknown", 48000.0f, 3, {0, 1, 2}},
    {"FourChannels", {"--channels", "4", "--duration", "0.1"}, "4", "48000", "4800", "0x0", "unknown", 48000.0f, 4, {0, 1, 2, 3}},
    {"SevenPointOne", {"--channels", "8", "--duration", "0.1"}, "8", "48000", "4800", "0x63F", "7.1", 48000.0f, 8, {0, 1, 2, 3, 4, 5, 6, 7}},
    {"ChosenMask", {"--channels", "4", "--channel-mask", "0x33", "--duration", "0.1"}, "4", "48000", "4800", "0x33", "quad", 48000.0f, 4, {0, 1, 2, 3}},
    {"ChosenNoMask", {"--channels", "5.1", "--channel-mask", "0x0", "--duration", "0.1"}, "6", "48000", "4800", "0x0", "unknown", 48000.0f, 6, {0, 1, 4, 5, 2, 3}},
};
// clang-format on

class HostProgramShape : public HostProgram, public testing::WithParamInterface<ClipShape> {};

TEST_P(HostProgramShape, TheFileCarriesTheLayoutAndTheModulesSamplesInFileOrder) {
    const ClipShape& shape = GetParam();
    const fs::path dir = Render("clip", shape.options);
    const WavFacts facts = ProbeWav(dir / "audio.wav");
    EXPECT_EQ(facts.channels, shape.channels);
    EXPECT_EQ(facts.rate, shape.rate);
    EXPECT_EQ(facts.samples, shape.samples);
    EXPECT_EQ(facts.channelMask, shape.channelMask);
    EXPECT_EQ(ProbeStream(dir / "audio.wav", "channel_layout"), shape.layout);
    ToneSettings settings = DefaultsWithChannels(shape.channelCount);
    settings.sampleRate = shape.sampleRate;
    ExpectBitIdentical(WavSamples(dir / "audio.wav", mRoot),
                       ModuleSamples(settings, std::stoll(shape.samples), 1024, shape.fileOrder));
}

INSTANTIATE_TEST_SUITE_P(Layouts, HostProgramShape, testing::ValuesIn(kClipShapes),
                         [](const testing::TestParamInfo<ClipShape>& info) {
                             return std::string(info.param.name);
                         });

// How far two renders of a steady tone may drift apart: within a request the
// angle grows by steps of 2π rounded to single precision, about 1.7e-7 radians
// a cycle too far, and each request starts afresh from its exact phase. Below
// 1e-6 at -12 dBFS for requests of up to about a thousand samples at 48 kHz.
double SteadyToneDriftBound(double amplitude, double hz, double rate, int64_t longestRequest) {
    constexpr double kAngleErrorPerCycle = 6.2831854820251465 - 6.283185307179586;
    const double cycles = static_cast<double>(longestRequest) * hz / rate;
    return amplitude * kAngleErrorPerCycle * cycles + 6e-8;  // and the float rounding
}

// Renders the clip in requests of 1, 37, 1024 and 16384 samples and compares
// each file with the 1024 one: the same length, channels and mask, the same
// silences, and samples within the drift of the longest request. Answers the
// silences of the 1024 one.
std::vector<bool> ExpectBlockSizesAgree(const HostProgram& program,
                                        const std::vector<std::string>& clip, double amplitude) {
    std::vector<std::string> options = clip;
    options.push_back("--block-size=1024");
    const fs::path reference = program.Render("1024", options) / "audio.wav";
    const WavFacts facts = ProbeWav(reference);
    const std::vector<float> expected = WavSamples(reference, program.Root());
    const std::vector<bool> silences = Silences(expected, std::stoul(facts.channels));
    for (const int64_t blockSize : {1, 37, 16384}) {
        options.back() = "--block-size=" + std::to_string(blockSize);
        const fs::path file = program.Render(std::to_string(blockSize), options) / "audio.wav";
        EXPECT_EQ(ProbeWav(file).channelMask, facts.channelMask) << blockSize;
        const std::vector<float> samples = WavSamples(file, program.Root());
        EXPECT_EQ(samples.size(), expected.size()) << blockSize;
        if (samples.size() != expected.size()) continue;
        EXPECT_EQ(Silences(samples, std::stoul(facts.channels)), silences) << blockSize;
        float worst = 0.0f;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            worst = std::max(worst, std::fabs(samples[i] - expected[i]));
        }
        EXPECT_LE(worst, SteadyToneDriftBound(amplitude, 1000.0, 48000.0,
                                              std::max<int64_t>(blockSize, 1024)))
            << blockSize;
    }
    return silences;
}

TEST_F(HostProgram, BlockSizesGiveTheSameFileWithinTheKernelsDrift) {
    EXPECT_LT(SteadyToneDriftBound(0.25, 1000.0, 48000.0, 1024), 1e-6);
    ExpectBlockSizesAgree(*this, {}, 0.25);
}

// A delivery format: its option and the bits of its PCM word.
struct PcmFormat {
    const char* option;
    int bits;
};

class HostProgramPcm : public HostProgram, public testing::WithParamInterface<PcmFormat> {};

TEST_P(HostProgramPcm, MeasuresTheNominalLevelAndHoldsTheRoundedSamples) {
    const PcmFormat& format = GetParam();
    const fs::path wav =
        Render("clip", {"--sample-format", format.option, "--level", "-18", "--duration", "0.5"}) /
        "audio.wav";
    const WavFacts facts = ProbeWav(wav);
    EXPECT_EQ(facts.bits, std::to_string(format.bits));
    EXPECT_EQ(facts.encoding, "Signed Integer PCM");
    EXPECT_EQ(facts.channelMask, "0x3");
    EXPECT_EQ(ProbeStream(wav, "codec_name"), "pcm_s" + std::to_string(format.bits) + "le");
    EXPECT_EQ(SoxPeakLevel(wav), "-18.00");

    // ffmpeg widens each code to the top of 32 bits; every sample must be the
    // module's, times 2^(bits-1), rounded to nearest and saturated.
    const fs::path raw = mRoot / "samples.s32";
    ToolOutput("ffmpeg -v error -i " + ShellQuoted(wav.string()) + " -f s32le -c:a pcm_s32le " +
               ShellQuoted(raw.string()));
    const std::string bytes = ReadFile(raw);
    std::vector<int32_t> decoded(bytes.size() / sizeof(int32_t));
    std::memcpy(decoded.data(), bytes.data(), decoded.size() * sizeof(int32_t));
    ToneSettings settings = DefaultsWithChannels(2);
    settings.amplitude = std::pow(10.0f, -18.0f / 20.0f);
    const std::vector<float> module = ModuleSamples(settings, 24000, 1024, {0, 1});
    ASSERT_EQ(decoded.size(), module.size());
    const double fullScale = std::ldexp(1.0, format.bits - 1);
    const double widening = std::ldexp(1.0, 32 - format.bits);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < module.size(); ++i) {
        const double code = std::clamp(std::nearbyint(static_cast<double>(module[i]) * fullScale),
                                       -fullScale, fullScale - 1.0);
        differing += decoded[i] != static_cast<int32_t>(code * widening);
    }
    EXPECT_EQ(differing, 0u);
}

INSTANTIATE_TEST_SUITE_P(Formats, HostProgramPcm,
                         testing::Values(PcmFormat{"s24", 24}, PcmFormat{"s16", 16}),
                         [](const testing::TestParamInfo<PcmFormat>& info) {
                             return std::string(info.param.option);
                         });

// A broadcast WAV: the options, and the time reference and description the
// readers must find.
struct BroadcastCase {
    const char* name;
    std::vector<std::string> options;
    int64_t timeReference;
    const char* description;
};

// 10:00:00:00 at 25 fps is 36 000 s: 1 728 000 000 samples at 48 kHz.
// 01:00:00;00 at 29.97 drop-frame is 108 000 frame numbers less 2 in each of
// the 54 minutes that are not a tenth: 107 892 frames of 1001/30000 s, which
// is 172 799 827.2 samples at 48 kHz.
// clang-format off
const BroadcastCase kBroadcastCases[] = {
    {"TenHoursAt25", {"--level", "-18", "--timecode", "10:00:00:00"}, 10LL * 3600 * 48000, "1000 Hz at -18.00 dBFS"},
    {"DropFrameAt2997", {"--channels", "5.1", "--identify", "BLITS (5.1)", "--timecode", "01:00:00;00", "--rate", "29.97"}, (107892LL * 48000 * 1001 + 15000) / 30000, "BLITS (5.1)"},
    {"At96k", {"--sample-rate", "96000", "--timecode", "00:00:01:00", "--rate", "24"}, 96000, "1000 Hz at -12.04 dBFS"},
};
// clang-format on

class HostProgramBroadcast : public HostProgram,
                             public testing::WithParamInterface<BroadcastCase> {};

TEST_P(HostProgramBroadcast, TheTimeReferenceIsTheStartsSampleCountSinceMidnight) {
    const BroadcastCase& broadcast = GetParam();
    std::vector<std::string> options = {"--sample-format", "s24", "--duration", "0.2"};
    options.insert(options.end(), broadcast.options.begin(), broadcast.options.end());
    const fs::path wav = Render("clip", options) / "audio.wav";
    EXPECT_EQ(ProbeStream(wav, "codec_name"), "pcm_s24le");
    EXPECT_EQ(ProbeTag(wav, "time_reference"), std::to_string(broadcast.timeReference));
    EXPECT_EQ(ProbeTag(wav, "comment"), broadcast.description);
    EXPECT_EQ(ProbeTag(wav, "encoded_by"), "barsandtone");
    // sndfile-info prints "0x066ff3000 (36000.000000 seconds)".
    EXPECT_EQ(std::stoll(BroadcastField(wav, "Time ref"), nullptr, 16), broadcast.timeReference);
    EXPECT_EQ(BroadcastField(wav, "Description"), broadcast.description);
    EXPECT_EQ(BroadcastField(wav, "Originator"), "barsandtone");
}

INSTANTIATE_TEST_SUITE_P(Timecodes, HostProgramBroadcast, testing::ValuesIn(kBroadcastCases),
                         [](const testing::TestParamInfo<BroadcastCase>& info) {
                             return std::string(info.param.name);
                         });

// A point of the frame and the colour of the patch it lies in.
struct FramePoint {
    double x, y;  // fractions of the frame's width and height
    int r, g, b;
    const char* patch;
};

// 75% bars at 191, the grey panels at (104 - 16) / 219 of full scale.
// clang-format off
constexpr FramePoint kFloatFramePoints[] = {
    {0.06,  0.3, 103, 103, 103,    "40% grey"},
    {0.18,  0.3, 191, 191, 191,   "75% white"},
    {0.28,  0.3, 191, 191,   0,  "75% yellow"},
    {0.39,  0.3,   0, 191, 191,    "75% cyan"},
    {0.50,  0.3,   0, 191,   0,   "75% green"},
    {0.61,  0.3, 191,   0, 191, "75% magenta"},
    {0.71,  0.3, 191,   0,   0,     "75% red"},
    {0.82,  0.3,   0,   0, 191,    "75% blue"},
    {0.06, 0.62,   0, 255, 255,   "100% cyan"},
    {0.94, 0.62,   0,   0, 255,   "100% blue"},
    {0.06, 0.70, 255, 255,   0, "100% yellow"},
    {0.94, 0.70, 255,   0,   0,    "100% red"},
    {0.40, 0.90, 255, 255, 255,  "100% white"},
    {0.20, 0.90,   0,   0,   0,       "black"},
};
// clang-format on

// clang-format off
constexpr FramePoint k8BitFramePoints[] = {
    {0.07, 0.3, 191, 191, 191,          "75% white"},
    {0.21, 0.3, 191, 191,   0,         "75% yellow"},
    {0.36, 0.3,   0, 191, 191,           "75% cyan"},
    {0.50, 0.3,   0, 191,   0,          "75% green"},
    {0.64, 0.3, 191,   0, 191,        "75% magenta"},
    {0.79, 0.3, 191,   0,   0,            "75% red"},
    {0.93, 0.3,   0,   0, 191,           "75% blue"},
    {0.21, 0.7,   0,   0,   0, "black castellation"},
    {0.27, 0.9, 255, 255, 255,         "100% white"},
};
// clang-format on

template <std::size_t N>
void ExpectPoints(const Picture& picture, const FramePoint (&points)[N]) {
    for (const FramePoint& point : points) {
        const auto rgb = picture.At(static_cast<int>(point.x * picture.width),
                                    static_cast<int>(point.y * picture.height));
        EXPECT_NEAR(rgb[0], point.r, 2) << point.patch;
        EXPECT_NEAR(rgb[1], point.g, 2) << point.patch;
        EXPECT_NEAR(rgb[2], point.b, 2) << point.patch;
    }
}

TEST_F(HostProgram, TheFrameShowsTheBarsInBothPixelFormats) {
    const fs::path hd = Render("hd", {"--duration", "0.1"});
    const Picture frame = ReadPng(hd / "frame.png");
    EXPECT_EQ(frame.width, 1920);
    EXPECT_EQ(frame.height, 1080);
    ExpectPoints(frame, kFloatFramePoints);

    const fs::path sd =
        Render("sd", {"--duration", "0.1", "--pixel-format", "ycbcr8", "--frame-size", "720x486"});
    const Picture frame8 = ReadPng(sd / "frame.png");
    EXPECT_EQ(frame8.width, 720);
    EXPECT_EQ(frame8.height, 486);
    ExpectPoints(frame8, k8BitFramePoints);
}

constexpr std::array<int, 3> kWaveColour = {96, 208, 136};
constexpr std::array<int, 3> kWaveBackground = {24, 26, 30};

// The rows of a column of the picture, from `top` to before `bottom`, that
// show the wave.
std::vector<int> WaveRows(const Picture& picture, int x, int top, int bottom) {
    std::vector<int> rows;
    for (int y = top; y < bottom; ++y) {
        if (picture.At(x, y) == kWaveColour) rows.push_back(y - top);
    }
    return rows;
}

std::vector<int> RowsFrom(int first, int last) {
    std::vector<int> rows;
    for (int y = first; y <= last; ++y) rows.push_back(y);
    return rows;
}

TEST_F(HostProgram, TheWaveformHasALanePerChannelWithTheToneInIt) {
    const fs::path dir = Render("clip", {"--channels", "5.1", "--waveform-size", "640x600"});
    const Picture waveform = ReadPng(dir / "waveform.png");
    EXPECT_EQ(waveform.width, 640);
    EXPECT_EQ(waveform.height, 600);
    // Each lane is 100 lines, +1.0 at its line 0 and -1.0 at its line 99; the
    // tone's ±0.25 fills lines 37 to 62 in every column, nothing else.
    for (int lane = 0; lane < 6; ++lane) {
        const int top = lane * 100;
        for (const int x : {0, 5, 320, 600, 639}) {
            EXPECT_EQ(WaveRows(waveform, x, top, top + 100), RowsFrom(37, 62))
                << "lane " << lane << ", column " << x;
        }
        EXPECT_EQ(waveform.At(320, top + 10), kWaveBackground) << "lane " << lane;
        EXPECT_EQ(waveform.At(320, top + 90), waveform.At(320, top + 10)) << "lane " << lane;
    }
}

// Something is drawn in the box: a text, a tick.
bool InkIn(const Picture& picture, int left, int top, int width, int height) {
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            if (picture.At(x, y) != kWaveBackground) return true;
        }
    }
    return false;
}

TEST_F(HostProgram, TheWaveformOfBlitsShowsEachChannelInItsTurnInALabelledLane) {
    const fs::path dir = Render("clip", {"--channels", "5.1", "--identify", "BLITS (5.1)"});
    const Picture waveform = ReadPng(dir / "waveform.png");
    ASSERT_EQ(waveform.width, 1920);
    ASSERT_EQ(waveform.height, 480);
    // Six lanes of 80 lines; file channel k sounds alone from 0.8 k s for
    // 0.6 s of the five: at the middle of its turn its lane shows the tone
    // around its zero line (line 40), the others that line alone.
    for (int turn = 0; turn < 6; ++turn) {
        const int x = static_cast<int>((0.8 * turn + 0.3) / 5.0 * 1920);
        for (int lane = 0; lane < 6; ++lane) {
            const std::vector<int> rows = WaveRows(waveform, x, lane * 80, lane * 80 + 80);
            if (lane == turn) {
                ASSERT_GT(rows.size(), 5u) << "turn " << turn;
                EXPECT_EQ(rows.front() + rows.back(), 79) << "turn " << turn;  // symmetric
            } else {
                EXPECT_EQ(rows, std::vector<int>{40}) << "turn " << turn << ", lane " << lane;
            }
        }
    }
    for (int lane = 0; lane < 6; ++lane) {
        EXPECT_TRUE(InkIn(waveform, 2, lane * 80 + 1, 30, 13)) << "no name on lane " << lane;
    }
    // The ruler's first tick stands at the bottom left.
    EXPECT_NE(waveform.At(0, 478), kWaveBackground);
}

TEST_F(HostProgram, InfoNamesTheModuleAndWhatItAnswers) {
    const Outcome outcome = Run({"info"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    for (const char* line :
         {"Display name: HD Bars and Tone (key $$$/Sorvane/Importers/Talvek/Name)\n",
          "Match name: PLOV HD Bars and Tone\n", "Category: Importer\n", "Kind: IMPT (importer)\n",
          "Version field eSVR: 0x00000003\n",
          // The property list's name and the exported symbol, each for what it is.
          "Entry point named in the property list: xFilter (not the one this host calls)\n",
          "Entry point exported and called: xImportEntry\n",
          "Flags: the module sets 4 of the 4 flag fields\n"}) {
        EXPECT_NE(outcome.out.find(line), std::string::npos) << line << outcome.out;
    }
    EXPECT_NE(outcome.out.find("'HDBR' (0x48444252)"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("0x37785556 ycbcr32f"), std::string::npos) << outcome.out;
    // Statuses and record offsets only when asked for.
    EXPECT_EQ(outcome.out.find("answered"), std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.out.find("offset"), std::string::npos) << outcome.out;

    const Outcome verbose = Run({"info", "--verbose"});
    ASSERT_EQ(verbose.exitCode, 0) << verbose.err;
    EXPECT_NE(verbose.out.find("Flags (DeclareFlags answered 400): offset 28 = 1, 32 = 1, 36 = 1, "
                               "40 = 0, 44 = 1\n"),
              std::string::npos)
        << verbose.out;
}

TEST_F(HostProgram, EachCommandHasItsHelp) {
    for (const char* command : {"render", "leader", "info", "dialog", "help"}) {
        for (const std::vector<std::string>& line :
             {std::vector<std::string>{command, "--help"}, {"help", command}}) {
            const Outcome outcome = Run(line);
            EXPECT_EQ(outcome.exitCode, 0);
            EXPECT_EQ(outcome.out.rfind(std::string("Usage: barsandtone ") + command, 0), 0u)
                << outcome.out;
        }
    }
    EXPECT_EQ(Run({"--help"}).out.rfind("Usage: barsandtone COMMAND", 0), 0u);
    const Outcome unknown = Run({"help", "rendr"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_NE(unknown.err.find("unknown command \"rendr\"; did you mean render?"),
              std::string::npos)
        << unknown.err;
}

TEST_F(HostProgram, VersionNamesTheProgramsAndTheModuleFilesVersions) {
    const Outcome outcome = Run({"--version"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.out.rfind("barsandtone 1.0.0\n", 0), 0u) << outcome.out;
    // The module's property list carries ePVR 02 00 01 00, eSVR 3, eVER 00 00 30 00.
    EXPECT_NE(outcome.out.find("HD Bars and Tone, version fields ePVR 0x00010002, eSVR "
                               "0x00000003, eVER 0x00300000\n"),
              std::string::npos)
        << outcome.out;
}

// A bad request: its arguments before the output folder, the exit code and a
// part of the message.
struct BadRequest {
    std::vector<std::string> options;
    int exitCode;
    std::string messagePart;
};

// clang-format off
const BadRequest kBadRequests[] = {
    {{"--loud"}, 2, "unknown option \"--loud\""},
    {{"--chanels", "5.1"}, 2, "unknown option \"--chanels\" for render; did you mean --channels?"},
    {{"--frequency", "0.5"}, 2, "outside 1 Hz to 24000 Hz"},
    {{"--frequency", "24001"}, 2, "outside 1 Hz to 24000 Hz"},
    {{"--level", "0.5"}, 2, "outside -300 to 0 dBFS"},
    {{"--level", "-301"}, 2, "outside -300 to 0 dBFS"},
    {{"--module", "/nonexistent/BarsAndTone.so"}, 1, "cannot load module"},
    {{"--module", MODULE_WITHOUT_ENTRY}, 1, "does not export xImportEntry"},
    {{"--module", THROWING_FRAME_MODULE}, 1, "the frame store caught fire"},
    {{"--module", NO_SETTINGS_MODULE, "--level", "-6"}, 1, "the module offers no settings"},
    {{"--block-size", "16385"}, 2, "outside 1 to 16384"},
    {{"--module", "/dev/zero"}, 1, "/dev/zero: not a regular file"},
    {{"--module", INTERRUPTED_FRAME_MODULE, "--duration", "0.1"}, 130, "interrupted"},
    {{"--module", INTERRUPTED_PEAKS_MODULE, "--duration", "0.1"}, 130, "interrupted"},
};
// clang-format on

class HostProgramRefusal : public HostProgram, public testing::WithParamInterface<BadRequest> {};

void ExpectRefusal(const HostProgram& program, const BadRequest& request) {
    const fs::path& root = program.Root();
    std::vector<std::string> arguments = request.options;
    arguments.insert(arguments.begin(), "render");
    arguments.push_back((root / "new" / "clip").string());
    const Outcome outcome = program.Run(arguments);
    EXPECT_EQ(outcome.exitCode, request.exitCode);
    EXPECT_EQ(outcome.err.rfind("barsandtone: ", 0), 0u) << outcome.err;
    EXPECT_NE(outcome.err.find(request.messagePart), std::string::npos) << outcome.err;
    EXPECT_FALSE(fs::exists(root / "new"));
}

TEST_P(HostProgramRefusal, SaysWhyAndLeavesNoFile) {
    ExpectRefusal(*this, GetParam());
}

INSTANTIATE_TEST_SUITE_P(BadInput, HostProgramRefusal, testing::ValuesIn(kBadRequests));

TEST_F(HostProgram, AFailedRenderKeepsAnExistingFolderAsItWas) {
    const fs::path dir = mRoot / "clip";
    fs::create_directories(dir);
    std::ofstream(dir / "audio.wav") << "an older file";
    const Outcome outcome = Run({"render", "--module", THROWING_FRAME_MODULE, dir.string()});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(ReadFile(dir / "audio.wav"), "an older file");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(HostProgram, AModuleWithoutSettingsGivesItsDescribedDefaults) {
    const Outcome outcome = Run(
        {"render", "--module", NO_SETTINGS_MODULE, "--duration", "0.5", (mRoot / "clip").string()});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("it offers no settings"), std::string::npos) << outcome.out;
    const std::vector<float> samples = WavSamples(mRoot / "clip" / "audio.wav", mRoot);
    const std::vector<float> expected = ModuleSamples(DefaultsWithChannels(2), 24000, 1024, {0, 1});
    ExpectBitIdentical(samples, expected);
}

// An interruption and the exit code the shells give it, 128 + the signal.
struct Interruption {
    const char* signal;
    int exitCode;
};

class HostProgramInterrupted : public HostProgram,
                               public testing::WithParamInterface<Interruption> {};

TEST_P(HostProgramInterrupted, ExitsWithTheShellsCodeAndLeavesNothing) {
    // An hour of audio a sample a request is still under way when the
    // interruption comes two seconds in.
    const fs::path dir = mRoot / "new" / "clip";
    const std::string command =
        "timeout --preserve-status -s " + std::string(GetParam().signal) + " 2 " +
        ShellQuoted(BARSANDTONE_PROGRAM) + " render --duration 3600 --block-size 1 " +
        ShellQuoted(dir.string()) + " 2>" + ShellQuoted((mRoot / "stderr.txt").string());
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == GetParam().exitCode) << status;
    EXPECT_NE(ReadFile(mRoot / "stderr.txt").find("interrupted"), std::string::npos);
    EXPECT_FALSE(fs::exists(mRoot / "new"));
}

INSTANTIATE_TEST_SUITE_P(Signals, HostProgramInterrupted,
                         testing::Values(Interruption{"INT", 130}, Interruption{"TERM", 143},
                                         // the terminal closed; a reader went away
                                         Interruption{"HUP", 129}, Interruption{"PIPE", 141}),
                         [](const testing::TestParamInfo<Interruption>& info) {
                             return std::string(info.param.signal);
                         });

TEST_F(HostProgram, AnOutputThatCannotBeWrittenIsReported) {
    std::ofstream(mRoot / "file") << "x";
    const Outcome outcome = Run({"render", (mRoot / "file" / "clip").string()});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.err.find("cannot create the output folder"), std::string::npos)
        << outcome.err;
}

// What the user chooses in the module's dialog, reaching the module through it.
using HostProgramDialog = HostProgram;

// The root mean square of one channel over [first, last) samples.
double Rms(const std::vector<float>& interleaved, int channels, int channel, int64_t first,
           int64_t last) {
    double squares = 0.0;
    for (int64_t i = first; i < last; ++i) {
        const double s = interleaved[static_cast<std::size_t>(i * channels + channel)];
        squares += s * s;
    }
    return std::sqrt(squares / static_cast<double>(last - first));
}

TEST_F(HostProgramDialog, TheChosenToneReachesTheModuleThroughTheDialog) {
    const Outcome outcome =
        Run({"render", "--frequency", "440", "--level", "-6", (mRoot / "clip").string()});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("440 Hz at -6.00 dBFS"), std::string::npos) << outcome.out;
    ToneSettings settings = DefaultsWithChannels(2);
    settings.frequency = 440.0f;
    // The dialog stores a level of v dB as 10^(v / 20) in single precision.
    settings.amplitude = std::pow(10.0f, -6.0f / 20.0f);
    const std::vector<float> samples = WavSamples(mRoot / "clip" / "audio.wav", mRoot);
    const std::vector<float> expected = ModuleSamples(settings, 240000, 1024, {0, 1});
    ExpectBitIdentical(samples, expected);
}

TEST_F(HostProgramDialog, EbuStereoSilencesTheLeftChannelFrom2_75To3Seconds) {
    const fs::path dir = Render("clip", {"--identify", "EBU Stereo (1000 Hz)"});
    const std::vector<float> samples = WavSamples(dir / "audio.wav", mRoot);
    ASSERT_EQ(samples.size(), 2u * 240000u);
    constexpr double kToneRms = 0.125 / 1.4142135623730951;
    EXPECT_NEAR(Rms(samples, 2, 0, 0, 132000), kToneRms, 1e-3);
    EXPECT_EQ(Rms(samples, 2, 0, 132000, 144000), 0.0);
    EXPECT_NEAR(Rms(samples, 2, 0, 144000, 240000), kToneRms, 1e-3);
    EXPECT_NEAR(Rms(samples, 2, 1, 0, 240000), kToneRms, 1e-3);
}

TEST_F(HostProgramDialog, BlitsSoundsTheFileChannelsOneByOneInTheirOrder) {
    const fs::path dir = Render("clip", {"--channels", "5.1", "--identify", "BLITS (5.1)"});
    EXPECT_EQ(ProbeWav(dir / "audio.wav").channelMask, "0x3F");
    const std::vector<float> samples = WavSamples(dir / "audio.wav", mRoot);
    ASSERT_EQ(samples.size(), 6u * 240000u);
    // The sequence names the module's channels L, R, C, LFE, Ls, Rs in turn,
    // the file's own order: file channel k alone from 0.8 k s for 0.6 s.
    for (int turn = 0; turn < 6; ++turn) {
        const int64_t first = turn * 38400;
        const int64_t last = first + 28800;
        for (int channel = 0; channel < 6; ++channel) {
            const double rms = Rms(samples, 6, channel, first, last);
            if (channel == turn) {
                EXPECT_GT(rms, 0.08) << "turn " << turn;
            } else {
                EXPECT_EQ(rms, 0.0) << "turn " << turn << ", channel " << channel;
            }
            EXPECT_EQ(Rms(samples, 6, channel, last, first + 38400), 0.0) << "gap " << turn;
        }
    }
}

TEST_F(HostProgramDialog, BlockSizesKeepTheSilencesOfAnIdentification) {
    // 3.5 s hold the first gap, 2.75 s to 3.0 s, and the tone on both sides.
    const std::vector<bool> silences = ExpectBlockSizesAgree(
        *this, {"--identify", "EBU Stereo (1000 Hz)", "--duration", "3.5"}, 0.125);
    EXPECT_GE(std::count(silences.begin(), silences.end(), true), 12000 - 2);
}

// clang-format off
const BadRequest kDialogRefusals[] = {
    {{"--identify", "BLITS (5.1)"}, 2, "offers no such identification format for this channel layout; it offers \"EBU Stereo (1000 Hz)\""},
    {{"--channels", "5.1", "--identify", "EBU Stereo (400 Hz)"}, 2, "it offers \"EBU Multichannel (5.1)\", \"BLITS (5.1)\""},
    {{"--channels", "1", "--frequency", "440"}, 2, "no settings dialog for this 1-channel clip"},
};
// clang-format on

class HostProgramDialogRefusal : public HostProgramDialog,
                                 public testing::WithParamInterface<BadRequest> {};

TEST_P(HostProgramDialogRefusal, SaysWhyAndLeavesNoFile) {
    ExpectRefusal(*this, GetParam());
}

INSTANTIATE_TEST_SUITE_P(DialogChoices, HostProgramDialogRefusal,
                         testing::ValuesIn(kDialogRefusals));

// The dialog as a window: drawn into a picture, and shown for a user at a
// real X server (Xvfb) whose keys xdotool types.
using HostProgramWindow = HostProgram;

// Unsets the variables that name a display for the length of a test; the
// programs it runs inherit that.
class NoDisplay {
  public:
    NoDisplay() {
        for (const char* name : kNames) {
            if (const char* value = std::getenv(name)) mSaved.emplace_back(name, value);
            unsetenv(name);
        }
    }
    ~NoDisplay() {
        for (const auto& [name, value] : mSaved) setenv(name.c_str(), value.c_str(), 1);
    }
    NoDisplay(const NoDisplay&) = delete;
    NoDisplay& operator=(const NoDisplay&) = delete;

  private:
    static constexpr const char* kNames[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    std::vector<std::pair<std::string, std::string>> mSaved;
};

TEST_F(HostProgramWindow, ScreenshotsOfBothLayoutsNeedNoDisplay) {
    const NoDisplay noDisplay;
    for (const char* layout : {"stereo", "5.1"}) {
        SCOPED_TRACE(layout);
        const fs::path file = mRoot / (std::string("dialog-") + layout + ".png");
        const Outcome outcome =
            Run({"dialog", "--screenshot", file.string(), "--channels", layout});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_NE(outcome.out.find("into " + file.string()), std::string::npos) << outcome.out;
        const Picture picture = ReadPng(file);
        EXPECT_GE(picture.width, 300);
        EXPECT_LE(picture.width, 2000);
        EXPECT_GE(picture.height, 150);
        EXPECT_LE(picture.height, 1500);
        // Not blank: the window's greys, and text dark against them.
        std::set<std::array<int, 3>> colours;
        int dark = 0;
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                const auto pixel = picture.At(x, y);
                colours.insert(pixel);
                if (pixel[0] + pixel[1] + pixel[2] < 3 * 64) ++dark;
            }
        }
        EXPECT_GE(colours.size(), 16u);
        EXPECT_GE(dark, 500);
    }
}

TEST_F(HostProgramWindow, AScreenshotThatCannotBeMadeSaysWhyAndLeavesNoFile) {
    const NoDisplay noDisplay;
    const fs::path file = mRoot / "new" / "dialog.png";
    const struct {
        std::vector<std::string> options;
        int exitCode;
        std::string messagePart;
    } cases[] = {
        {{"--channels", "4"}, 2, "no settings dialog for this 4-channel clip"},
        {{"--module", NO_SETTINGS_MODULE}, 1, "the module offers no settings"},
        {{"--module", "/nonexistent/module.so"}, 1, "cannot load module"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"dialog", "--screenshot", file.string()};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const Outcome outcome = Run(arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.messagePart;
        EXPECT_NE(outcome.err.find(c.messagePart), std::string::npos) << outcome.err;
        EXPECT_FALSE(fs::exists(mRoot / "new"));
    }
    const Outcome missing = Run({"dialog", "--channels", "5.1"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("dialog needs --screenshot FILE.png"), std::string::npos)
        << missing.err;
}

TEST_F(HostProgramWindow, RenderWithTheDialogSaysWhenThereIsNoDisplay) {
    const NoDisplay noDisplay;
    const Outcome outcome = Run({"render", "--dialog", (mRoot / "new" / "clip").string()});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.err.find("needs a display to show its window"), std::string::npos)
        << outcome.err;
    EXPECT_FALSE(fs::exists(mRoot / "new"));
    const Outcome both =
        Run({"render", "--dialog", "--level", "-6", (mRoot / "new" / "clip").string()});
    EXPECT_EQ(both.exitCode, 2);
    EXPECT_NE(both.err.find("cannot be combined with --frequency, --level or --identify"),
              std::string::npos)
        << both.err;
}

// Renders with --dialog on an X server of its own; once the dialog's window is
// up, xdotool carries out each of `keys` in turn ("key Return", "type 440").
// Bounded, so that a window that never comes cannot hang the test.
Outcome RenderUnderX(const HostProgram& program, const std::vector<std::string>& options,
                     const std::vector<std::string>& keys) {
    const fs::path out = program.Root() / "stdout.txt";
    const fs::path err = program.Root() / "stderr.txt";
    // Appended piece by piece: GCC 12 misreads chains of + on strings (-Wrestrict).
    std::string script = "timeout 60 ";
    script.append(ShellQuoted(BARSANDTONE_PROGRAM)).append(" render --dialog");
    for (const std::string& option : options) script.append(" ").append(ShellQuoted(option));
    script.append(" >").append(ShellQuoted(out.string()));
    script.append(" 2>").append(ShellQuoted(err.string()));
    script.append(" & program=$!; timeout 30 xdotool search --sync --onlyvisible --name ");
    script.append(ShellQuoted("Tone Settings")).append(" >/dev/null");
    for (const std::string& key : keys) script.append(" && xdotool ").append(key);
    script.append("; wait $program");
    std::string command = "env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM xvfb-run -a sh -c ";
    command.append(ShellQuoted(script));
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
}

TEST_F(HostProgramWindow, RenderWithTheDialogTakesWhatTheUserTypesAndOk) {
    const fs::path dir = mRoot / "clip";
    // The window opens on "Steady Tones"; Tab goes to the frequency, whose
    // text is selected, and Enter presses OK.
    const Outcome outcome = RenderUnderX(*this, {"--duration", "0.5", dir.string()},
                                         {"key Tab", "type 440", "key Return"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("steady tone, 440 Hz at -12.04 dBFS"), std::string::npos)
        << outcome.out;
    ToneSettings settings = DefaultsWithChannels(2);
    settings.frequency = 440.0f;
    ExpectBitIdentical(WavSamples(dir / "audio.wav", mRoot),
                       ModuleSamples(settings, 24000, 1024, {0, 1}));
}

TEST_F(HostProgramWindow, RenderWithTheDialogCancelledRendersNothing) {
    const Outcome outcome =
        RenderUnderX(*this, {(mRoot / "new" / "clip").string()}, {"key Escape"});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.err.find("the settings dialog was cancelled"), std::string::npos)
        << outcome.err;
    EXPECT_FALSE(fs::exists(mRoot / "new"));
}

// The program attacked, as a hostile user and an unlucky one would: planted
// names, pipes and truncated modules, signals, and renders racing each other.

// How long a run that must end soon may take before it counts as hung.
constexpr unsigned kHangSeconds = 20;

// Starts the program as a child of this test, so that the test knows its
// process: `beforeStart` runs in the child, under the program's process id,
// just before the program starts. A run still going after kHangSeconds ends
// by SIGALRM.
pid_t StartProgram(const fs::path& root, const std::vector<std::string>& arguments,
                   const std::function<void()>& beforeStart = {}) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (beforeStart) beforeStart();
    const std::string self = std::to_string(getpid());
    dup2(open((root / ("stdout-" + self)).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
    dup2(open((root / ("stderr-" + self)).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
    std::vector<char*> argv{const_cast<char*>(BARSANDTONE_PROGRAM)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    alarm(kHangSeconds);
    execv(BARSANDTONE_PROGRAM, argv.data());
    _exit(127);
}

// Waits for a started program to end; a signal that ended it is told in `err`.
Outcome FinishProgram(const fs::path& root, pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    const fs::path out = root / ("stdout-" + std::to_string(pid));
    const fs::path err = root / ("stderr-" + std::to_string(pid));
    Outcome outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
    if (WIFSIGNALED(status))
        outcome.err += "[ended by signal " + std::to_string(WTERMSIG(status)) + "]";
    fs::remove(out);
    fs::remove(err);
    return outcome;
}

// Whether the process opens a file in the folder within kHangSeconds: a render
// has then begun to write its audio.
bool WaitUntilWritingInto(pid_t pid, const fs::path& folder) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kHangSeconds);
    const fs::path descriptors = "/proc/" + std::to_string(pid) + "/fd";
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code error;
        const fs::path real = fs::canonical(folder, error);
        for (fs::directory_iterator entry(descriptors, error), end; !error && entry != end;
             entry.increment(error)) {
            const fs::path target = fs::read_symlink(entry->path(), error);
            if (!error && !real.empty() && target.parent_path() == real) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// An hour of audio a sample a request: still under way when the test acts.
std::vector<std::string> LongRender(const fs::path& folder) {
    return {"render", "--duration", "3600", "--block-size", "1", folder.string()};
}

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// What is planted under the name that a host staging under predictable names
// (".audio.wav.partial-PID") would write to.
struct PlantedName {
    const char* name;
    const char* fileName;
    void (*plant)(const fs::path& at, const fs::path& victim);
};

void PlantLink(const fs::path& at, const fs::path& victim) {
    fs::create_symlink(victim, at);
}
void PlantPipe(const fs::path& at, const fs::path&) {
    mkfifo(at.c_str(), 0600);
}

// clang-format off
const PlantedName kPlantedNames[] = {
    {"ALinkForTheAudio",    "audio.wav",    PlantLink},
    {"ALinkForTheFrame",    "frame.png",    PlantLink},
    {"APipeForTheFrame",    "frame.png",    PlantPipe},
    {"APipeForTheWaveform", "waveform.png", PlantPipe},
};
// clang-format on

class HostProgramPlantedName : public HostProgram,
                               public testing::WithParamInterface<PlantedName> {};

TEST_P(HostProgramPlantedName, NeitherRedirectsNorBlocksTheRender) {
    const PlantedName& planted = GetParam();
    const fs::path dir = mRoot / "clip";
    const fs::path victim = mRoot / "victim.txt";
    fs::create_directories(dir);
    std::ofstream(victim) << "keep";
    const pid_t pid = StartProgram(
        mRoot, {"render", "--duration", "0.1", "--frame-size", "64x36", dir.string()}, [&] {
            const std::string name = std::string(planted.fileName) + ".partial-";
            planted.plant(dir / ("." + name + std::to_string(getpid())), victim);
        });
    const Outcome outcome = FinishProgram(mRoot, pid);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(ReadFile(victim), "keep");
    for (const char* file : {"audio.wav", "frame.png", "waveform.png"}) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / file))) << file;
    }
}

INSTANTIATE_TEST_SUITE_P(Hostile, HostProgramPlantedName, testing::ValuesIn(kPlantedNames),
                         [](const testing::TestParamInfo<PlantedName>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(HostProgram, AKilledRenderLeavesNothingInTheFolder) {
    const fs::path dir = mRoot / "clip";
    fs::create_directories(dir);
    const pid_t pid = StartProgram(mRoot, LongRender(dir));
    EXPECT_TRUE(WaitUntilWritingInto(pid, dir));
    kill(pid, SIGKILL);
    FinishProgram(mRoot, pid);
    EXPECT_EQ(Names(dir), std::vector<std::string>{});
}

// A file given as the module that is none: made under the test's root.
struct HostileModuleFile {
    const char* name;
    fs::path (*make)(const fs::path& root);
    const char* messagePart;
};

fs::path ModuleCopy(const fs::path& root, double fraction) {
    const std::string bytes =
        ReadFile(fs::path(BARSANDTONE_PROGRAM).parent_path() / "BarsAndTone.so");
    const fs::path copy = root / "copy.so";
    std::ofstream(copy, std::ios::binary)
        << bytes.substr(0, static_cast<std::size_t>(static_cast<double>(bytes.size()) * fraction));
    return copy;
}

// clang-format off
const HostileModuleFile kHostileModuleFiles[] = {
    {"APipe",          [](const fs::path& root) { mkfifo((root / "pipe.so").c_str(), 0600); return root / "pipe.so"; }, "not a regular file"},
    {"TheZeroDevice",  [](const fs::path&) { return fs::path("/dev/zero"); },                                         "not a regular file"},
    {"HalfTheModule",  [](const fs::path& root) { return ModuleCopy(root, 0.5); },                                     "truncated"},
    {"ItsFirstBytes",  [](const fs::path& root) { return ModuleCopy(root, 0.001); },                                   "truncated"},
};
// clang-format on

class HostProgramHostileModule : public HostProgram,
                                 public testing::WithParamInterface<HostileModuleFile> {};

TEST_P(HostProgramHostileModule, IsRefusedAtOnceByEveryCommand) {
    const fs::path module = GetParam().make(mRoot);
    const fs::path dir = mRoot / "clip";
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"render", "--module", module.string(), dir.string()},
          std::vector<std::string>{"info", module.string()}}) {
        const Outcome outcome = FinishProgram(mRoot, StartProgram(mRoot, arguments));
        EXPECT_EQ(outcome.exitCode, 1) << arguments[0] << ": " << outcome.err;
        EXPECT_EQ(outcome.err.rfind("barsandtone: ", 0), 0u) << outcome.err;
        EXPECT_NE(outcome.err.find(GetParam().messagePart), std::string::npos) << outcome.err;
    }
    EXPECT_FALSE(fs::exists(dir));
}

INSTANTIATE_TEST_SUITE_P(Hostile, HostProgramHostileModule, testing::ValuesIn(kHostileModuleFiles),
                         [](const testing::TestParamInfo<HostileModuleFile>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(HostProgram, AFolderThatAnotherCommandHoldsIsRefusedAndKept) {
    const fs::path dir = mRoot / "clip";
    fs::create_directories(dir);
    std::ofstream(dir / "audio.wav") << "an older file";
    const int held = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    const Outcome refused = Run({"render", "--duration", "0.1", dir.string()});
    close(held);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("another command is writing into " + dir.string()),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(Names(dir), std::vector<std::string>{"audio.wav"});
    EXPECT_TRUE(ReadFile(dir / "audio.wav") == "an older file") << "audio.wav was replaced";
    Render("clip", {"--duration", "0.1"});
}

// Which render the files of a folder come from: the audio's length and the
// widths of the two pictures.
struct FileSet {
    std::uintmax_t audioBytes;
    uint32_t frameWidth, waveformWidth;
    bool operator==(const FileSet&) const = default;
};

uint32_t PngWidth(const fs::path& file) {
    const std::string bytes = ReadFile(file);
    if (bytes.size() < 20) return 0;
    uint32_t width = 0;
    for (int i = 16; i < 20; ++i) width = (width << 8) | static_cast<uint8_t>(bytes[i]);
    return width;
}

FileSet FileSetIn(const fs::path& folder) {
    return {fs::file_size(folder / "audio.wav"), PngWidth(folder / "frame.png"),
            PngWidth(folder / "waveform.png")};
}

// Pairs of renders into one folder, each pair started together: tiny clips,
// a few seconds for all (under the sanitizers a quarter of a minute).
constexpr int kRacingPairs = 200;

TEST_F(HostProgram, RendersRacingIntoOneFolderNeverLeaveAMixedSet) {
    const fs::path dir = mRoot / "clip";
    const auto clip = [](const char* seconds, const char* size, const fs::path& folder) {
        return std::vector<std::string>{"render",          seconds, "--frame-size", size,
                                        "--waveform-size", size,    folder.string()};
    };
    const std::vector<std::string> first = clip("--duration=0.001", "4x2", dir);
    const std::vector<std::string> second = clip("--duration=0.002", "8x2", dir);
    Render("first", {"--duration=0.001", "--frame-size", "4x2", "--waveform-size", "4x2"});
    Render("second", {"--duration=0.002", "--frame-size", "8x2", "--waveform-size", "8x2"});
    const FileSet firstSet = FileSetIn(mRoot / "first");
    const FileSet secondSet = FileSetIn(mRoot / "second");
    ASSERT_FALSE(firstSet == secondSet);
    fs::create_directories(dir);
    for (int pair = 0; pair < kRacingPairs; ++pair) {
        const pid_t one = StartProgram(mRoot, first);
        const pid_t other = StartProgram(mRoot, second);
        int done = 0;
        for (const Outcome& outcome : {FinishProgram(mRoot, one), FinishProgram(mRoot, other)}) {
            done += outcome.exitCode == 0;
            EXPECT_TRUE(outcome.exitCode == 0 ||
                        (outcome.exitCode == 1 &&
                         outcome.err.find("another command is writing into") != std::string::npos))
                << outcome.err;
        }
        ASSERT_GE(done, 1) << "pair " << pair;
        const FileSet set = FileSetIn(dir);
        ASSERT_TRUE(set == firstSet || set == secondSet)
            << "pair " << pair << ": audio of " << set.audioBytes << " bytes, frame "
            << set.frameWidth << " wide, waveform " << set.waveformWidth << " wide";
        ASSERT_EQ(Names(dir), (std::vector<std::string>{"audio.wav", "frame.png", "waveform.png"}));
    }
}

TEST_F(HostProgram, AFileThatCouldNotBePlacedStopsTheRenderBeforeAnyIsReplaced) {
    const fs::path dir = mRoot / "clip";
    fs::create_directories(dir / "frame.png");
    std::ofstream(dir / "audio.wav") << "an older file";
    const Outcome outcome = Run({"render", "--duration", "0.1", dir.string()});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(
        outcome.err.find("cannot replace " + (dir / "frame.png").string() + ": it is a folder"),
        std::string::npos)
        << outcome.err;
    EXPECT_TRUE(ReadFile(dir / "audio.wav") == "an older file") << "audio.wav was replaced";
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"audio.wav", "frame.png"}));
}

TEST_F(HostProgram, AFailedRenderRemovesTheFoldersItMadeAlsoBeforeADotDot) {
    fs::create_directories(mRoot / "out" / "existing");
    const Outcome outcome = Run({"render", "--module", THROWING_FRAME_MODULE, "--duration", "0.1",
                                 (mRoot / "out" / "new" / ".." / "existing" / "x").string()});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(Names(mRoot / "out"), std::vector<std::string>{"existing"});
    EXPECT_TRUE(fs::is_empty(mRoot / "out" / "existing"));
}

// The bound that the README states for the longest request: near half the
// sample rate, where the drift is largest, every sample lies within it of the
// ideal sine.
TEST_F(HostProgram, TheLongestRequestsStayWithinTheStatedDriftOfTheIdealSine) {
    constexpr double kHz = 20000.0;
    constexpr double kRate = 48000.0;
    const fs::path dir =
        Render("clip", {"--frequency", "20000", "--duration", "1", "--block-size", "16384"});
    const std::vector<float> samples = WavSamples(dir / "audio.wav", mRoot);
    ASSERT_EQ(samples.size(), 2u * 48000u);
    double worst = 0.0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double n = static_cast<double>(i / 2);
        const long double cycles = static_cast<long double>(n) * kHz / kRate;
        const long double fraction = cycles - std::floor(cycles);
        const double ideal =
            0.25 * static_cast<double>(std::sin(fraction * 6.283185307179586476925286766559L));
        worst = std::max(worst, std::fabs(samples[i] - ideal));
    }
    // The phase a request starts from is itself up to a cycle's drift off.
    const int64_t cycleMore = static_cast<int64_t>(std::ceil(kRate / kHz));
    const double bound = SteadyToneDriftBound(0.25, kHz, kRate, 16384 + cycleMore);
    EXPECT_LE(worst, bound);
    // The drift is real: the bound is no wider than needed.
    EXPECT_GT(worst, bound / 2);
    // For any tone up to half the sample rate: 1.44e-3 of the amplitude.
    EXPECT_LE(SteadyToneDriftBound(1.0, kRate / 2, kRate, 16384 + 2), 1.44e-3);
}

}  // namespace
