// `barsandtone render` end to end: its audio compared with what the module
// itself renders, its files read back with outside tools (sox, sndfile-info,
// ffprobe, pngtopnm), and the requests it refuses.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "BarsPatches.h"
#include "HostProgram.h"

namespace {

namespace fs = std::filesystem;

using hosttests::BadRequest;
using hosttests::DefaultsWithChannels;
using hosttests::ExpectBitIdentical;
using hosttests::ExpectBlockSizesAgree;
using hosttests::ExpectRefusal;
using hosttests::HostProgram;
using hosttests::ModuleSamples;
using hosttests::Outcome;
using hosttests::Picture;
using hosttests::ProbeWav;
using hosttests::ReadFile;
using hosttests::ReadPng;
using hosttests::ShellQuoted;
using hosttests::SteadyToneDriftBound;
using hosttests::ToolOutput;
using hosttests::Trimmed;
using hosttests::WavFacts;
using hosttests::WavSamples;
using videotest::BarsPatch;
using videotest::PatchAt;
using videotest::PatchRgb;
using videotest::RgbOfPatch;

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

// A point of the frame, as fractions of its width and height.
struct FramePoint {
    double x, y;
};

// A point in each of the bars, the side panels and corners and the bottom
// row's whites and black of the HD pattern; in each bar, a castellation and
// the 100% white of the 8-bit one.
constexpr FramePoint kFloatFramePoints[] = {
    {0.06, 0.3}, {0.18, 0.3},  {0.28, 0.3},  {0.39, 0.3},  {0.50, 0.3},  {0.61, 0.3},  {0.71, 0.3},
    {0.82, 0.3}, {0.06, 0.62}, {0.94, 0.62}, {0.06, 0.70}, {0.94, 0.70}, {0.40, 0.90}, {0.20, 0.90},
};
constexpr FramePoint k8BitFramePoints[] = {
    {0.07, 0.3}, {0.21, 0.3}, {0.36, 0.3}, {0.50, 0.3}, {0.64, 0.3},
    {0.79, 0.3}, {0.93, 0.3}, {0.21, 0.7}, {0.27, 0.9},
};

// Each point shows the RGB of the pattern's patch it lies in.
void ExpectPoints(const Picture& picture, std::span<const BarsPatch> patches,
                  std::span<const FramePoint> points) {
    for (const FramePoint& point : points) {
        const BarsPatch* patch = PatchAt(patches, point.x, point.y);
        ASSERT_NE(patch, nullptr) << point.x << ", " << point.y;
        const PatchRgb* expected = RgbOfPatch(patch->patch);
        ASSERT_NE(expected, nullptr) << patch->patch;
        const auto rgb = picture.At(static_cast<int>(point.x * picture.width),
                                    static_cast<int>(point.y * picture.height));
        EXPECT_NEAR(rgb[0], expected->r, 2) << patch->patch;
        EXPECT_NEAR(rgb[1], expected->g, 2) << patch->patch;
        EXPECT_NEAR(rgb[2], expected->b, 2) << patch->patch;
    }
}

TEST_F(HostProgram, TheFrameShowsTheBarsInBothPixelFormats) {
    const fs::path hd = Render("hd", {"--duration", "0.1"});
    const Picture frame = ReadPng(hd / "frame.png");
    EXPECT_EQ(frame.width, 1920);
    EXPECT_EQ(frame.height, 1080);
    ExpectPoints(frame, videotest::kPatchesFloat, kFloatFramePoints);

    const fs::path sd =
        Render("sd", {"--duration", "0.1", "--pixel-format", "ycbcr8", "--frame-size", "720x486"});
    const Picture frame8 = ReadPng(sd / "frame.png");
    EXPECT_EQ(frame8.width, 720);
    EXPECT_EQ(frame8.height, 486);
    ExpectPoints(frame8, videotest::kPatches8Bit, k8BitFramePoints);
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
    {{"--sample-rate", "1000"}, 2, "a steady tone of 1000 Hz cannot sound in a clip at 1000 Hz: it is not below half the sample rate (500 Hz), and would come out as near-silence"},
    {{"--frequency", "24000"}, 2, "a steady tone of 24000 Hz cannot sound in a clip at 48000 Hz"},
    {{"--sample-rate", "1500"}, 2, "a steady tone of 1000 Hz cannot sound in a clip at 1500 Hz: it is not below half the sample rate (750 Hz), and would come out as an alias"},
    {{"--channels", "5.1", "--identify", "BLITS (5.1)", "--sample-rate", "4000"}, 2, "an identification with tones up to 2000 Hz cannot sound in a clip at 4000 Hz"},
};
// clang-format on

class HostProgramRefusal : public HostProgram, public testing::WithParamInterface<BadRequest> {};

TEST_P(HostProgramRefusal, SaysWhyAndLeavesNoFile) {
    ExpectRefusal(*this, GetParam());
}

INSTANTIATE_TEST_SUITE_P(BadInput, HostProgramRefusal, testing::ValuesIn(kBadRequests));

// Why a tone at or above half the clip's rate is refused: the module makes
// it near-silent (1000 Hz at 1000 Hz, 24000 Hz at 48000 Hz). At 24000 Hz the
// default 1000 Hz tone sounds as described, as sox measures it.
TEST_F(HostProgram, OnlyAToneThatCanSoundIsDescribedAndRendered) {
    for (const auto& [rate, frequency] :
         {std::pair{1000.0f, 1000.0f}, std::pair{48000.0f, 24000.0f}}) {
        ToneSettings settings = DefaultsWithChannels(2);
        settings.sampleRate = rate;
        settings.frequency = frequency;
        const std::vector<float> samples = ModuleSamples(settings, 4096, 1024, {0});
        float peak = 0.0f;
        for (const float sample : samples) peak = std::max(peak, std::abs(sample));
        EXPECT_LT(peak, 0.01f) << frequency << " Hz at " << rate << " Hz sounds after all";
    }
    const fs::path dir = Render("clip", {"--sample-rate", "24000", "--duration", "1"});
    const Outcome outcome =
        Run({"render", "--sample-rate", "24000", "--duration", "1", dir.string()});
    EXPECT_NE(outcome.out.find("steady tone, 1000 Hz at -12.04 dBFS"), std::string::npos)
        << outcome.out;
    // sox's rough frequency of one channel (it counts both of a pair as one).
    const std::string left =
        Trimmed(ToolOutput("sox -V1 " + ShellQuoted((dir / "audio.wav").string()) +
                           " -n remix 1 stat 2>&1 | grep 'Rough'"));
    EXPECT_NEAR(std::stod(left.substr(left.find(':') + 1)), 1000.0, 10.0) << left;
    EXPECT_NEAR(20.0 * std::log10(SoxStat(dir / "audio.wav", "Maximum amplitude")), -12.04, 0.05);
}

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
