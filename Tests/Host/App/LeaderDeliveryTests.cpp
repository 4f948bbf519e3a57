// `barsandtone leader` for delivery: the file's creation date, and the
// choices broadcasters ask for, read back with ffprobe and mediainfo. What
// these choices refuse is in the leader's table of refusals (LeaderRefusal).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "App/LeaderFormatTable.h"
#include "HostRecords.h"
#include "OutsideTools.h"
#include "ScratchFolder.h"
#include "TheModule.h"
#include "ToneSettings.h"

namespace {

namespace fs = std::filesystem;
using hosttests::Outcome;
using hosttests::ShellQuoted;
using hosttests::ToolOutput;

// Runs the leader command as a child process in a scratch folder and reads the files it writes
// back with outside tools, so that dates, flags, streams and sound are judged by other readers
// too. Run passes options as given; Leader adds a short length and the output path and expects
// success. The refusal tests call Run directly and expect exit code 2, a message on stderr and no
// file. Sound is compared sample for sample with clips rendered straight from the module, which
// works only while both ask for the same blocks.
class LeaderDelivery : public hosttests::ScratchFolderTest {
  protected:
    // Runs `barsandtone leader` with `environment` ("NAME=value" each) set.
    Outcome Run(const std::vector<std::string>& environment,
                const std::vector<std::string>& options) const {
        // env reads NAME=value words up to the first word that isn't one and runs that as the
        // command, so the settings must stand before the program's path. With no settings env
        // simply starts the program.
        std::vector<std::string> arguments = environment;
        arguments.insert(arguments.end(), {BARSANDTONE_PROGRAM, "leader"});
        arguments.insert(arguments.end(), options.begin(), options.end());
        return hosttests::RunProgram("env", arguments, mRoot);
    }

    // A short small leader; the run must succeed.
    fs::path Leader(const std::string& name, std::vector<std::string> options,
                    const std::vector<std::string>& environment = {}) const {
        const fs::path file = mRoot / name;
        // Appended after the caller's options, with the file last. One second of bars and one of
        // black make a two-second file, which keeps the encodes short; a test that needs another
        // length calls Run itself.
        options.insert(options.end(), {"--bars-seconds", "1", "--black-seconds", "1"});
        options.push_back(file.string());
        const Outcome outcome = Run(environment, options);
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so can't
        // stand in a function that returns a path. After a failed run the caller still gets the
        // path and its own checks go on.
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        return file;
    }
};

// What mediainfo says of a file's general part (General) or its first video
// stream (Video): `field` as its --Inform template names it.
std::string MediaInfo(const fs::path& file, const std::string& part, const std::string& field) {
    // For Video and ScanType the argument becomes --Inform=Video;%ScanType%. It is quoted as a
    // whole because the shell would end the command at the semicolon. The answer is trimmed so
    // that it can be compared with a bare value, or with an empty one.
    return hosttests::Trimmed(ToolOutput("mediainfo " +
                                         ShellQuoted("--Inform=" + part + ";%" + field + "%") +
                                         " " + ShellQuoted(file.string())));
}

// ---------------------------------------------------------------------------
// The creation date.

// 1766620800 s after 1970-01-01 is 2025-12-25 00:00:00 UTC (`date -u -d @1766620800`).
constexpr const char* kEpoch = "SOURCE_DATE_EPOCH=1766620800";

TEST_F(LeaderDelivery, TheSameSourceDateEpochMakesTheSameBytesInEveryContainer) {
    struct Case {
        const char* extension;
        const char* dateTag;  // where ffprobe shows the date
    };
    constexpr Case kCases[] = {{".mov", "format_tags=creation_time"},
                               {".mxf", "format_tags=modification_date"},
                               {".mkv", "format_tags=creation_time"}};
    for (const Case& c : kCases) {
        const fs::path first = Leader(std::string("first") + c.extension,
                                      {"--frame-size", "320x180", "--channels", "5.1"}, {kEpoch});
        const fs::path second = Leader(std::string("second") + c.extension,
                                       {"--frame-size", "320x180", "--channels", "5.1"}, {kEpoch});
        const std::string bytes = hosttests::ReadFile(first);
        // Two empty reads would compare equal below and pass for a reproducible file, so emptiness
        // has to stop the test first.
        ASSERT_FALSE(bytes.empty()) << c.extension;
        EXPECT_TRUE(bytes == hosttests::ReadFile(second)) << c.extension << " files differ";
        const auto format = hosttests::ProbeStream(first.string(), "v:0", c.dateTag);
        // The probe is asked for format_tags=creation_time, but its answer is keyed
        // TAG:creation_time, so the first prefix is cut off and the other put on. at() makes a
        // missing tag fail the test with an exception.
        const std::string tag = std::string(c.dateTag).substr(std::string("format_tags=").size());
        EXPECT_EQ(format.at("TAG:" + tag), "2025-12-25T00:00:00.000000Z") << c.extension;
    }
}

TEST_F(LeaderDelivery, WithoutSourceDateEpochAFileIsDatedNow) {
    std::array<char, 16> today{};
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    std::strftime(today.data(), today.size(), "%Y-%m-%d", &parts);
    for (const char* name : {"now.mxf", "now.mov", "now.mkv"}) {
        const fs::path file = Leader(name, {"--frame-size", "320x180"});
        // MXF showed 0-00-00 when no date was written.
        const std::string encoded = MediaInfo(file, "General", "Encoded_Date");
        EXPECT_NE(encoded.find(today.data()), std::string::npos) << name << ": " << encoded;
    }
}

// ---------------------------------------------------------------------------
// Interlaced rasters and the SD pixel aspect, as ffprobe, mediainfo and
// GStreamer read them.

struct RasterCase {
    const char* name;
    std::vector<std::string> options;
    const char* extension;
    // ffprobe's field order and aspects; mediainfo's scan type, scan order
    // and display aspect. The SD sample aspects are BT.601's as FFmpeg's
    // tables give them; the display aspects are 720 x SAR : lines, by hand
    // (720 x 10/11 : 486 = 400:297).
    const char* fieldOrder;
    const char* sampleAspect;
    const char* displayAspect;
    const char* scanType;
    const char* scanOrder;
    const char* mediaInfoAspect;
    // The ProRes frame header's interlace mode (0 progressive, 1 top field
    // first, 2 bottom), or -1 for another codec.
    int proresInterlace;
    bool gstreamerReadsAspect = true;
};

// gtest finds this overload by the type's namespace and prints a parameter through it, so a
// failing case shows its name rather than a dump of the struct's bytes. It has to stay in the
// namespace of RasterCase.
void PrintTo(const RasterCase& c, std::ostream* out) {
    *out << c.name;
}

// clang-format off
const RasterCase kRasterCases[] = {
    {"486i29.97-prores-mov", {"--frame-size", "720x486", "--rate", "29.97", "--scan", "interlaced"},
     ".mov", "bb", "10:11", "400:297", "Interlaced", "BFF", "4:3", 2},
    {"486p29.97-wide-mkv", {"--frame-size", "720x486", "--rate", "29.97", "--aspect", "16:9"},
     ".mkv", "progressive", "40:33", "1600:891", "Progressive", "", "16:9", -1},
    {"576i25-wide-ffv1-mkv", {"--frame-size", "720x576", "--scan", "interlaced", "--aspect", "16:9"},
     ".mkv", "tt", "16:11", "20:11", "Interlaced", "TFF", "16:9", -1},
    {"576p25-prores-mxf", {"--frame-size", "720x576", "--codec", "prores-hq"},
     ".mxf", "progressive", "12:11", "15:11", "Progressive", "", "4:3", 0},
    {"576i25-bff-v210-mov", {"--frame-size", "720x576", "--scan", "interlaced", "--field-order", "bff",
                            "--codec", "v210"},
     ".mov", "bb", "12:11", "15:11", "Interlaced", "BFF", "4:3", -1, false},
    {"1080i25-prores-mov", {"--frame-size", "1920x1080", "--scan", "interlaced"},
     ".mov", "tt", "1:1", "16:9", "Interlaced", "TFF", "16:9", 1},
    {"1080i25-bff-prores-mkv", {"--frame-size", "1920x1080", "--scan", "interlaced", "--field-order", "bff",
                               "--codec", "prores-hq", "--aspect", "16:9"},
     ".mkv", "bb", "1:1", "16:9", "Interlaced", "BFF", "16:9", 2},
};
// clang-format on

class LeaderRaster : public LeaderDelivery, public testing::WithParamInterface<RasterCase> {};

TEST_P(LeaderRaster, IsFlaggedAsAskedForEveryReader) {
    const RasterCase& c = GetParam();
    const fs::path file = Leader(std::string("raster") + c.extension, c.options);
    // Not const, because operator[] is used below: a field that ffprobe leaves out reads as an
    // empty string and fails its comparison, where at() would throw and skip the remaining checks.
    auto video = hosttests::ProbeStream(
        file.string(), "v:0", "stream=field_order,sample_aspect_ratio,display_aspect_ratio");
    EXPECT_EQ(video["field_order"], c.fieldOrder);
    EXPECT_EQ(video["sample_aspect_ratio"], c.sampleAspect);
    EXPECT_EQ(video["display_aspect_ratio"], c.displayAspect);
    EXPECT_EQ(MediaInfo(file, "Video", "ScanType"), c.scanType);
    EXPECT_EQ(MediaInfo(file, "Video", "ScanOrder"), c.scanOrder);
    EXPECT_EQ(MediaInfo(file, "Video", "DisplayAspectRatio/String"), c.mediaInfoAspect);
    // GStreamer says "Pixel aspect ratio: 10/11"; its QuickTime reader takes
    // no pixel aspect for uncompressed v210 (README).
    std::string gstreamerAspect = c.sampleAspect;
    std::replace(gstreamerAspect.begin(), gstreamerAspect.end(), ':', '/');
    const std::string facts =
        ToolOutput("gst-discoverer-1.0 -v " + ShellQuoted(file.string()) + " 2>&1");
    EXPECT_NE(facts.find("Pixel aspect ratio: " +
                         (c.gstreamerReadsAspect ? gstreamerAspect : std::string("1/1"))),
              std::string::npos)
        << facts;
    // -c copy passes the coded frame through undecoded and -f data writes it without a container,
    // so index 0 is the first byte of the ProRes packet. Rows with -1 skip this, as their codecs
    // have no such header.
    if (c.proresInterlace >= 0) {
        // icpf's frame header: its flags byte is the 21st of the packet.
        const std::string packet = ToolOutput("ffmpeg -v error -i " + ShellQuoted(file.string()) +
                                              " -map 0:v:0 -c copy -frames:v 1 -f data -");
        ASSERT_GT(packet.size(), 20u);
        // Before the flags come 8 bytes of frame size and icpf, then 12 of header size, version,
        // encoder, width and height, so they stand at index 20. The mode is in bits 2 and 3: a
        // byte of 0x88 shifted right by two is 0x22, and its low two bits give 2, bottom field
        // first.
        EXPECT_EQ((static_cast<unsigned char>(packet[20]) >> 2) & 3, c.proresInterlace);
    }
    // Every frame decodes.
    ToolOutput("ffmpeg -v error -xerror -i " + ShellQuoted(file.string()) + " -f null -");
}

// gtest takes only letters, digits and underscores in a parameter's name, so 486i29.97-prores-mov
// becomes 486i29_97_prores_mov. Names have to stay distinct after this change, or gtest refuses
// the suite.
INSTANTIATE_TEST_SUITE_P(Rasters, LeaderRaster, testing::ValuesIn(kRasterCases),
                         [](const testing::TestParamInfo<RasterCase>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

// ---------------------------------------------------------------------------
// AVC-Intra 100 and XDCAM HD422 leaders, 1080i25 in MXF, end to end: the
// streams as written, and verify finds every channel of BLITS in its place.

TEST_F(LeaderDelivery, BroadcastMxfLeadersCarryTheirStreamsAndEveryChannelInPlace) {
    struct Case {
        const char* codec;
        const char* codecName;
        const char* profile;
        const char* pixelFormat;
    };
    constexpr Case kCases[] = {{"avc-intra-100", "h264", "High 4:2:2 Intra", "yuv422p10le"},
                               {"xdcam-hd422", "mpeg2video", "4:2:2", "yuv422p"}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.codec);
        const fs::path file = mRoot / (std::string(c.codec) + ".mxf");
        // One whole BLITS cycle (13.4 s) and a little.
        const Outcome written =
            Run({kEpoch},
                {"--codec", c.codec, "--scan", "interlaced", "--channels", "5.1", "--identify",
                 "BLITS (5.1)", "--bars-seconds", "15", "--black-seconds", "0", file.string()});
        ASSERT_EQ(written.exitCode, 0) << written.err;
        EXPECT_NE(written.out.find("interlaced (top field first)"), std::string::npos)
            << written.out;
        auto video = hosttests::ProbeStream(
            file.string(), "v:0", "stream=codec_name,profile,pix_fmt,field_order,width,height");
        EXPECT_EQ(video["codec_name"], c.codecName);
        EXPECT_EQ(video["profile"], c.profile);
        EXPECT_EQ(video["pix_fmt"], c.pixelFormat);
        EXPECT_EQ(video["field_order"], "tt");
        EXPECT_EQ(video["width"], "1920");
        EXPECT_EQ(video["height"], "1080");
        // Broadcast MXF's sound by default: one mono stream a channel.
        for (const char* stream : {"a:0", "a:5"}) {
            auto audio = hosttests::ProbeStream(file.string(), stream,
                                                "stream=codec_name,sample_rate,channels");
            EXPECT_EQ(audio["codec_name"], "pcm_s24le") << stream;
            EXPECT_EQ(audio["sample_rate"], "48000") << stream;
            EXPECT_EQ(audio["channels"], "1") << stream;
        }
        // csv=p=0 prints each audio stream's index on a line of its own with no section name, so
        // the line count is the number of streams. Probing a:0 and a:5 shows that at least six
        // exist; the count shows there isn't a seventh.
        std::string countStreams =
            "ffprobe -v error -select_streams a -show_entries stream=index -of csv=p=0 ";
        countStreams += hosttests::ShellQuoted(file.string());
        countStreams += " | wc -l";
        EXPECT_EQ(hosttests::Trimmed(hosttests::ToolOutput(countStreams)), "6");
        EXPECT_EQ(MediaInfo(file, "Video", "ScanOrder"), "TFF");
        const Outcome verified =
            hosttests::RunProgram(BARSANDTONE_PROGRAM, {"verify", file.string()}, mRoot);
        EXPECT_EQ(verified.exitCode, 0) << verified.out << verified.err;
        EXPECT_NE(verified.out.find("blits, confidence"), std::string::npos) << verified.out;
    }
}

// XDCAM's MPEG-2 carries a timecode in each GOP header:
// the container's, counted on, drop-frame where the container's is. FFmpeg's
// decoder logs each GOP's as it reads it (the first twice: once while the
// stream is probed).
TEST_F(LeaderDelivery, XdcamGopTimecodesAreTheContainers) {
    struct Case {
        const char* raster;
        const char* start;
        const char* gops;  // the first three
    };
    const Case kCases[] = {
        {"1080i25", "10:00:00:00", "10:00:00:00 10:00:00:12 10:00:00:24 "},
        // GOPs of 15 frames at 29.97; 10:01:00;00 and ;01 are dropped, so 15
        // frames on from 59;24 is 01:00;11.
        {"1080i29.97", "10:00:59;24", "10:00:59;24 10:01:00;11 10:01:00;26 "},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.raster);
        const fs::path file = mRoot / "gop.mxf";
        const Outcome written =
            Run({kEpoch}, {"--codec", "xdcam-hd422", "--frame-size", c.raster, "--timecode",
                           c.start, "--bars-seconds", "2", "--black-seconds", "0", file.string()});
        ASSERT_EQ(written.exitCode, 0) << written.err;
        const std::string gops = ToolOutput(
            "ffmpeg -hide_banner -debug pict -i " + ShellQuoted(file.string()) +
            " -map 0:v -frames:v 40 -f null - 2>&1 | sed -n 's/.*GOP (\\([^)]*\\)).*/\\1/p' | "
            "uniq | head -3 | tr '\\n' ' '");
        EXPECT_EQ(gops, c.gops);
    }
}

// ---------------------------------------------------------------------------
// One mono track a channel: a 5.1 BLITS leader in MXF, its six tracks merged
// back into one file by ffmpeg in their order, verifies with every channel in
// its place.

TEST_F(LeaderDelivery, MonoTracksOfA51LeaderVerifyWithEveryChannelInPlace) {
    const fs::path file = mRoot / "mono.mxf";
    // Only the sound matters here, so the picture is 16x16. 15 s of bars hold a whole BLITS cycle
    // of 13.4 s, and no black follows that verify would have to pass over.
    const Outcome written =
        Run({}, {"--audio-tracks", "mono", "--channels", "5.1", "--identify", "BLITS (5.1)",
                 "--frame-size", "16x16", "--codec", "prores-hq", "--bars-seconds", "15",
                 "--black-seconds", "0", file.string()});
    ASSERT_EQ(written.exitCode, 0) << written.err;
    EXPECT_NE(written.out.find("one mono track each"), std::string::npos) << written.out;
    for (int track = 0; track < 6; ++track) {
        auto audio =
            hosttests::ProbeStream(file.string(), "a:" + std::to_string(track), "stream=channels");
        EXPECT_EQ(audio["channels"], "1") << "track " << track;
    }
    const fs::path merged = mRoot / "merged.wav";
    // amerge is given the tracks in file order, so a:0 becomes channel 1 and a:5 channel 6;
    // another order here would move the channels. The single quotes keep the brackets from the
    // shell, and pcm_s24le keeps the 24 bits that ffmpeg's default for WAV would cut to 16.
    ToolOutput("ffmpeg -v error -i " + ShellQuoted(file.string()) +
               " -filter_complex '[0:a:0][0:a:1][0:a:2][0:a:3][0:a:4][0:a:5]amerge=inputs=6' "
               "-c:a pcm_s24le " +
               ShellQuoted(merged.string()));
    const Outcome verified =
        hosttests::RunProgram(BARSANDTONE_PROGRAM, {"verify", merged.string()}, mRoot);
    EXPECT_EQ(verified.exitCode, 0) << verified.out << verified.err;
    EXPECT_NE(verified.out.find("blits, confidence"), std::string::npos) << verified.out;
}

// ---------------------------------------------------------------------------
// Several groups: each its own clip of the module, one after the other on
// the file's channels.

// A stream's samples as ffmpeg decodes them: 24-bit codes in 32-bit words.
std::vector<int32_t> StreamSamples(const fs::path& file, const std::string& stream) {
    // -f s32le writes bare samples with no header. A 24-bit code stands in the upper three bytes
    // of its word, so code 1 reads as 256, which is why ModuleChannels multiplies by 256. A stream
    // of several channels comes interleaved.
    const std::string raw = ToolOutput("ffmpeg -v error -i " + ShellQuoted(file.string()) +
                                       " -map 0:" + stream + " -f s32le -");
    std::vector<int32_t> samples(raw.size() / sizeof(int32_t));
    // Copied rather than cast, since a string's bytes needn't be aligned for int32_t. The words
    // are little-endian, so the copy gives their values on a little-endian machine.
    std::memcpy(samples.data(), raw.data(), samples.size() * sizeof(int32_t));
    return samples;
}

// The module's sound of a clip, asked for a 25 fps frame (1920 samples) at a
// time as the leader asks, rounded to 24 bits (to nearest, saturated) in
// FFmpeg's 32-bit words: one list a file channel.
std::vector<std::vector<int32_t>> ModuleChannels(int32_t channels, int32_t format,
                                                 const std::vector<int>& fileOrder,
                                                 int64_t samples) {
    ToneSettings settings = kDefaultToneSettings;
    settings.channelCount = channels;
    settings.channelType = ChannelTypeForCount(channels);
    settings.mode = kModeIdentifyChannels;
    // The module's own number of the identifier: the test below passes 0 for EBU stereo and 3 for
    // BLITS.
    settings.identifierFormat = format;
    // 48000 / 25 = 1920. The size of the requests is part of the result: the module starts each
    // one afresh from its exact phase and the angle drifts a little within it, so other blocks
    // could give slightly different samples and break the exact comparison.
    constexpr int64_t kFrameSamples = 1920;
    std::vector<std::vector<int32_t>> codes(fileOrder.size());
    for (int64_t start = 0; start < samples; start += kFrameSamples) {
        const auto count = static_cast<uint32_t>(std::min(kFrameSamples, samples - start));
        std::vector<std::vector<float>> buffers(static_cast<std::size_t>(channels),
                                                std::vector<float>(count));
        // Pointers into buffers, which isn't resized after this, so they hold through the call.
        // The order is the module's own, not the file's.
        std::vector<float*> table;
        for (std::vector<float>& buffer : buffers) table.push_back(buffer.data());
        AudioRequest request{};
        request.startSample = start;
        request.sampleCount = count;
        request.channelBuffers = table.data();
        request.storedSettings = &settings;
        EXPECT_EQ(testsupport::TheModule().RenderAudio(request), 0);
        // fileOrder[file] is the module channel that the file's channel takes. With {0, 1, 4, 5,
        // 2, 3} the third file channel, C, reads buffer 4 and the fifth, Ls, reads buffer 2. Codes
        // are appended, so each list grows by one request a round.
        for (std::size_t file = 0; file < fileOrder.size(); ++file) {
            for (const float sample : buffers[static_cast<std::size_t>(fileOrder[file])]) {
                // 8388608 is 2^23: a sample of 0.5 gives 4194304, and 1.0 would give 8388608, one
                // more than 24 bits hold, so it is cut to 8388607.
                const double scaled =
                    std::clamp(static_cast<double>(sample) * 8388608.0, -8388608.0, 8388607.0);
                // Multiplying by 256 stays within 32 bits because of the clamp: 8388607 x 256 =
                // 2147483392, and -8388608 x 256 is exactly the lowest int32_t. lrint rounds to
                // nearest, where a cast alone would cut towards zero.
                codes[file].push_back(static_cast<int32_t>(std::lrint(scaled)) * 256);
            }
        }
    }
    return codes;
}

// The must-hold of broadcast delivery: 1080i25 AVC-Intra 100 and XDCAM HD422
// in MXF with a stereo and a 5.1 group as 8 mono tracks (and the same groups
// as one stream in QuickTime), read back with ffprobe: the streams, field
// order and tags, and each channel sample for sample its group's clip.
TEST_F(LeaderDelivery, SeveralGroupsReadBackWithTheirStreamsAndEachGroupsSound) {
    struct Case {
        const char* codec;
        const char* extension;
        std::vector<std::string> tracks;  // --audio-tracks
        const char* codecName;
        const char* profile;
        const char* pixelFormat;
    };
    const Case kCases[] = {
        {"avc-intra-100", ".mxf", {}, "h264", "High 4:2:2 Intra", "yuv422p10le"},
        {"xdcam-hd422", ".mxf", {}, "mpeg2video", "4:2:2", "yuv422p"},
        {"prores-hq", ".mov", {"--audio-tracks", "one"}, "prores", "HQ", "yuv422p10le"},
    };
    constexpr int64_t kSamples = 2 * 48000;  // 2 s of bars, 50 frames
    // EBU stereo in L R; BLITS in the file's L R C LFE Ls Rs from the module's L R Ls Rs C LFE.
    std::vector<std::vector<int32_t>> expected = ModuleChannels(2, 0, {0, 1}, kSamples);
    // The loop's range is a temporary that lives until the loop ends, so its lists can be moved
    // out. Afterwards expected holds 2 + 6 = 8 lists in file order: the stereo pair first, then
    // the 5.1 group, as --tracks names them.
    for (std::vector<int32_t>& channel : ModuleChannels(6, 3, {0, 1, 4, 5, 2, 3}, kSamples)) {
        expected.push_back(std::move(channel));
    }
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.codec);
        // No --audio-tracks option means the default, which for these MXF rows is one mono track a
        // channel; the QuickTime row asks for one stream.
        const bool mono = c.tracks.empty();
        const fs::path file = mRoot / (std::string(c.codec) + c.extension);
        // 1080i25 sets size, scan and rate in one word, so neither --scan nor --rate is given. In
        // --tracks a comma parts the groups and a colon parts a group's layout from its sound.
        std::vector<std::string> options = {
            "--codec",         c.codec,
            "--frame-size",    "1080i25",
            "--tracks",        "stereo:ebu-stereo-1000,5.1:BLITS (5.1)",
            "--bars-seconds",  "2",
            "--black-seconds", "0"};
        options.insert(options.end(), c.tracks.begin(), c.tracks.end());
        options.push_back(file.string());
        const Outcome written = Run({kEpoch}, options);
        ASSERT_EQ(written.exitCode, 0) << written.err;
        const std::string audioLine =
            std::string("  audio: 8 channels in 2 groups at 48000 Hz, 24-bit PCM") +
            (mono ? ", one mono track each" : "") + ":\n";
        for (const std::string& line :
             {audioLine,
              std::string("    channels 1-2    stereo: L R; channel identification, EBU Stereo "
                          "(1000 Hz)\n"),
              std::string("    channels 3-8    5.1: L R C LFE Ls Rs; channel identification, "
                          "BLITS (5.1)\n")}) {
            EXPECT_NE(written.out.find(line), std::string::npos) << written.out;
        }
        auto video = hosttests::ProbeStream(
            file.string(), "v:0",
            "stream=codec_name,profile,pix_fmt,field_order,width,height,r_frame_rate:"
            "stream_tags=timecode:format_tags=timecode,operational_pattern_ul");
        EXPECT_EQ(video["codec_name"], c.codecName);
        EXPECT_EQ(video["profile"], c.profile);
        EXPECT_EQ(video["pix_fmt"], c.pixelFormat);
        EXPECT_EQ(video["field_order"], "tt");
        EXPECT_EQ(video["width"], "1920");
        EXPECT_EQ(video["height"], "1080");
        EXPECT_EQ(video["r_frame_rate"], "25/1");
        // 50 frames before the programme's 01:00:00:00.
        EXPECT_EQ(hosttests::TimecodeTag(video), "00:59:58:00");
        if (std::string(c.extension) == ".mxf") {
            // OP1a's label (SMPTE 378M: item complexity 1, package complexity a).
            EXPECT_EQ(video["TAG:operational_pattern_ul"], "060e2b34.04010101.0d010201.01010900");
        }
        // No stream past the last.
        EXPECT_TRUE(
            hosttests::ProbeStream(file.string(), mono ? "a:8" : "a:1", "stream=index").empty());
        if (mono) {
            for (std::size_t channel = 0; channel < 8; ++channel) {
                SCOPED_TRACE("track " + std::to_string(channel));
                const std::string stream = "a:" + std::to_string(channel);
                auto audio = hosttests::ProbeStream(file.string(), stream,
                                                    "stream=codec_name,sample_rate,channels");
                EXPECT_EQ(audio["codec_name"], "pcm_s24le");
                EXPECT_EQ(audio["sample_rate"], "48000");
                EXPECT_EQ(audio["channels"], "1");
                EXPECT_TRUE(StreamSamples(file, stream) == expected[channel]);
            }
        } else {
            auto audio = hosttests::ProbeStream(file.string(), "a:0",
                                                "stream=codec_name,channels,channel_layout");
            EXPECT_EQ(audio["codec_name"], "pcm_s24le");
            EXPECT_EQ(audio["channels"], "8");
            // Not 7.1: the groups make no one layout.
            EXPECT_EQ(audio["channel_layout"].find("7.1"), std::string::npos);
            const std::vector<int32_t> samples = StreamSamples(file, "a:0");
            // 96000 samples x 8 channels = 768000. The loop below takes every eighth value for a
            // channel, which has meaning only if the stream holds whole sets of eight.
            ASSERT_EQ(samples.size(), 8 * static_cast<std::size_t>(kSamples));
            for (std::size_t channel = 0; channel < 8; ++channel) {
                std::vector<int32_t> one;
                for (std::size_t i = channel; i < samples.size(); i += 8) one.push_back(samples[i]);
                EXPECT_TRUE(one == expected[channel]) << "channel " << channel;
            }
        }
    }
}

// A silent group is silent throughout, also where the countdown's pop sounds
// on the others; the slate shows the groups.
TEST_F(LeaderDelivery, ASilentGroupStaysSilentAndTheSlateShowsTheGroups) {
    const fs::path file = mRoot / "groups.mkv";
    const Outcome written =
        Run({}, {"--frame-size", "1280x720", "--tracks", "stereo:tone,stereo:silence", "--level",
                 "-18", "--sections", "slate:1,countdown:3", file.string()});
    ASSERT_EQ(written.exitCode, 0) << written.err;
    EXPECT_NE(written.out.find("    channels 3-4    stereo: L R; silence\n"), std::string::npos)
        << written.out;
    // The sync frame is 2 s before the end: frame 50 of 100, samples 96000 to 97919.
    EXPECT_NE(written.out.find("the pop in samples 96000 to 97919"), std::string::npos)
        << written.out;
    const std::vector<int32_t> samples = StreamSamples(file, "a:0");
    // 4 channels x 4 s (1 s of slate, 3 of countdown) x 48000 = 768000 values; the loop's reads up
    // to i + 3 rely on a multiple of four.
    ASSERT_EQ(samples.size(), 4u * 4 * 48000);
    // Collects the loudest value of the first group's two channels within the pop, checked further
    // down against -18 dBFS. The 200 codes allowed there are about 0.02 % of 1056063.
    int32_t loudest = 0;
    for (std::size_t i = 0; i < samples.size(); i += 4) {
        const std::size_t sample = i / 4;
        // Half-open: 97920 = 96000 + 1920 is the first sample after the sync frame, so the printed
        // last sample 97919 still counts as pop.
        const bool pop = sample >= 96000 && sample < 97920;
        for (std::size_t channel = 0; channel < 2; ++channel) {
            if (pop) {
                // Divided by 256 first, back to 24-bit codes. That also keeps std::abs away from
                // the lowest int32_t, whose positive counterpart doesn't exist.
                loudest = std::max(loudest, std::abs(samples[i + channel] / 256));
            } else {
                // The group is a tone, yet slate and countdown carry none: outside the pop its
                // channels must be exactly zero as well.
                ASSERT_EQ(samples[i + channel], 0) << "sample " << sample;
            }
        }
        ASSERT_EQ(samples[i + 2], 0) << "sample " << sample;
        ASSERT_EQ(samples[i + 3], 0) << "sample " << sample;
    }
    // A silent group needs no pop clip, so even a layout the module's dialog
    // does not take (mono) keeps its countdown.
    const fs::path mono = mRoot / "mono-silence.mkv";
    const Outcome monoWritten =
        Run({}, {"--frame-size", "64x64", "--tracks", "stereo:tone,mono:silence", "--sections",
                 "countdown:3", mono.string()});
    EXPECT_EQ(monoWritten.exitCode, 0) << monoWritten.err;
    // -18 dBFS: 8388608 x 10^(-18/20) = 8388608 x 0.1258925 = 1056063, by hand.
    EXPECT_NEAR(loudest, 1056063, 200);
    // The slate's first frame read by OCR, without spaces and line breaks.
    const fs::path picture = mRoot / "slate.pgm";
    ToolOutput("ffmpeg -v error -y -i " + ShellQuoted(file.string()) +
               " -frames:v 1 -pix_fmt gray " + ShellQuoted(picture.string()));
    std::string text;
    for (const char ch :
         ToolOutput("tesseract " + ShellQuoted(picture.string()) + " - 2>/dev/null")) {
        if (std::isspace(static_cast<unsigned char>(ch)) == 0) text.push_back(ch);
    }
    for (const char* part : {"4channelsin2groups,48000Hz", "Channels1-2",
                             "stereo:LR;steadytone,1000Hz", "Channels3-4", "stereo:LR;silence"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
    }
}

TEST_F(LeaderDelivery, RasterNamesWriteTheirSizeScanAndRate) {
    struct Case {
        const char* name;
        const char* extension;
        const char* width;
        const char* height;
        const char* rate;
        const char* fieldOrder;  // bottom first for 525 lines
    };
    // 30000/1001 is the exact ratio behind 29.97. No --rate, --scan or --field-order is given, so
    // all three come from the name; 486 lines give bottom field first and the other two top.
    const Case kCases[] = {{"1080i29.97", ".mov", "1920", "1080", "30000/1001", "tt"},
                           {"576i25", ".mkv", "720", "576", "25/1", "tt"},
                           {"486i29.97", ".mov", "720", "486", "30000/1001", "bb"}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const fs::path file = Leader(std::string("named") + c.extension, {"--frame-size", c.name});
        auto video = hosttests::ProbeStream(file.string(), "v:0",
                                            "stream=width,height,r_frame_rate,field_order");
        EXPECT_EQ(video["width"], c.width);
        EXPECT_EQ(video["height"], c.height);
        EXPECT_EQ(video["r_frame_rate"], c.rate);
        EXPECT_EQ(video["field_order"], c.fieldOrder);
    }
}

// ---------------------------------------------------------------------------
// The README's table of what the leader writes is the one the format tables
// make (the help shows the same rows).

TEST(LeaderFormatTable, TheReadmeShowsTheTableTheFormatTablesMake) {
    // The table is searched for as one block, so a changed cell, space or line break fails.
    // Whoever changes the format tables has to bring the README along; the failure prints the text
    // it should hold.
    const std::string table = barsandtone::app::LeaderFormatMarkdown();
    EXPECT_NE(hosttests::ReadFile(README_FILE).find(table), std::string::npos)
        << "README.md should hold:\n"
        << table;
    EXPECT_NE(barsandtone::app::LeaderFormatHelp().find("xdcam-hd422"), std::string::npos);
}

}  // namespace
