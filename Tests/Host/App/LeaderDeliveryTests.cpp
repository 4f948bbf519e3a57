// `barsandtone leader` for delivery: the file's creation date, and the
// choices broadcasters ask for, read back with ffprobe and mediainfo.

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "App/LeaderFormatTable.h"
#include "OutsideTools.h"
#include "ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using hosttests::Outcome;
using hosttests::ShellQuoted;
using hosttests::ToolOutput;

class LeaderDelivery : public hosttests::ScratchFolderTest {
  protected:
    // Runs `barsandtone leader` with `environment` ("NAME=value" each) set.
    Outcome Run(const std::vector<std::string>& environment,
                const std::vector<std::string>& options) const {
        std::vector<std::string> arguments = environment;
        arguments.insert(arguments.end(), {BARSANDTONE_PROGRAM, "leader"});
        arguments.insert(arguments.end(), options.begin(), options.end());
        return hosttests::RunProgram("env", arguments, mRoot);
    }

    // A short small leader; the run must succeed.
    fs::path Leader(const std::string& name, std::vector<std::string> options,
                    const std::vector<std::string>& environment = {}) const {
        const fs::path file = mRoot / name;
        options.insert(options.end(), {"--bars-seconds", "1", "--black-seconds", "1"});
        options.push_back(file.string());
        const Outcome outcome = Run(environment, options);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        return file;
    }
};

// What mediainfo says of a file's general part (General) or its first video
// stream (Video): `field` as its --Inform template names it.
std::string MediaInfo(const fs::path& file, const std::string& part, const std::string& field) {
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
        ASSERT_FALSE(bytes.empty()) << c.extension;
        EXPECT_TRUE(bytes == hosttests::ReadFile(second)) << c.extension << " files differ";
        const auto format = hosttests::ProbeStream(first.string(), "v:0", c.dateTag);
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

TEST_F(LeaderDelivery, AMalformedSourceDateEpochIsRefusedBeforeAnythingIsWritten) {
    for (const char* setting : {"SOURCE_DATE_EPOCH=", "SOURCE_DATE_EPOCH=12x",
                                "SOURCE_DATE_EPOCH=-1", "SOURCE_DATE_EPOCH=99999999999999"}) {
        const fs::path file = mRoot / "refused.mov";
        const Outcome outcome = Run({setting}, {"--frame-size", "320x180", file.string()});
        EXPECT_EQ(outcome.exitCode, 2) << setting;
        EXPECT_NE(outcome.err.find("SOURCE_DATE_EPOCH"), std::string::npos) << outcome.err;
        EXPECT_FALSE(fs::exists(file)) << setting;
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
    gstreamerAspect.replace(gstreamerAspect.find(':'), 1, "/");
    const std::string facts =
        ToolOutput("gst-discoverer-1.0 -v " + ShellQuoted(file.string()) + " 2>&1");
    EXPECT_NE(facts.find("Pixel aspect ratio: " +
                         (c.gstreamerReadsAspect ? gstreamerAspect : std::string("1/1"))),
              std::string::npos)
        << facts;
    if (c.proresInterlace >= 0) {
        // icpf's frame header: its flags byte is the 21st of the packet.
        const std::string packet = ToolOutput("ffmpeg -v error -i " + ShellQuoted(file.string()) +
                                              " -map 0:v:0 -c copy -frames:v 1 -f data -");
        ASSERT_GT(packet.size(), 20u);
        EXPECT_EQ((static_cast<unsigned char>(packet[20]) >> 2) & 3, c.proresInterlace);
    }
    // Every frame decodes.
    ToolOutput("ffmpeg -v error -xerror -i " + ShellQuoted(file.string()) + " -f null -");
}

INSTANTIATE_TEST_SUITE_P(Rasters, LeaderRaster, testing::ValuesIn(kRasterCases),
                         [](const testing::TestParamInfo<RasterCase>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

struct Refusal {
    std::vector<std::string> options;
    const char* message;
};

TEST_F(LeaderDelivery, RasterChoicesThatCannotBeMadeAreRefusedBeforeAnythingIsWritten) {
    const Refusal kRefusals[] = {
        {{"--scan", "interlaced", "x.mxf"},
         "MXF OP1a cannot carry interlaced DNxHR HQX; its interlaced codecs are avc-intra-100, "
         "xdcam-hd422"},
        {{"--scan", "interlaced", "--codec", "dnxhr-hqx", "x.mov"},
         "QuickTime cannot carry interlaced DNxHR HQX; its interlaced codecs are prores-hq, v210"},
        {{"--scan", "interlaced", "--rate", "50", "x.mov"},
         "interlaced video runs at 30 frames a second at most (60 fields)"},
        {{"--field-order", "bff", "x.mov"},
         "--field-order is for interlaced video: add --scan interlaced"},
        {{"--scan", "fields", "x.mov"}, "--scan must be progressive or interlaced, not \"fields\""},
        {{"--field-order", "top", "--scan", "interlaced", "x.mov"},
         "--field-order must be bff or tff, not \"top\""},
        {{"--aspect", "4:3", "x.mov"},
         "--aspect 4:3 does not fit 1920x1080: only 720x486 and 720x576 take a pixel aspect, and "
         "other rasters have square pixels"},
        {{"--aspect", "14:9", "--frame-size", "720x576", "x.mov"},
         "--aspect must be 4:3 or 16:9, not \"14:9\""},
    };
    for (const Refusal& refusal : kRefusals) {
        std::vector<std::string> options = refusal.options;
        options.back() = (mRoot / options.back()).string();
        const Outcome outcome = Run({}, options);
        EXPECT_EQ(outcome.exitCode, 2) << refusal.message;
        EXPECT_NE(outcome.err.find(refusal.message), std::string::npos) << outcome.err;
        EXPECT_FALSE(fs::exists(options.back())) << refusal.message;
    }
}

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

TEST_F(LeaderDelivery, BroadcastFormatsRefuseWhatTheyDoNotDefineBeforeWriting) {
    const Refusal kRefusals[] = {
        {{"--codec", "xdcam-hd422", "x.mov"},
         "QuickTime cannot carry XDCAM HD422 (MPEG-2 4:2:2P@HL, 50 Mbit/s); it carries "
         "prores-hq, dnxhr-hqx, v210, avc-intra-100"},
        {{"--codec", "avc-intra-100", "--rate", "24", "x.mxf"},
         "AVC-Intra 100 (H.264 High 4:2:2 Intra) is defined at 1080i25, 1080i29.97, "
         "1080p23.976, 1080p25, 1080p29.97, 720p50, 720p59.94 only, not 1920x1080 progressive "
         "at 24 fps"},
        {{"--codec", "xdcam-hd422", "--frame-size", "720x576", "x.mxf"},
         "XDCAM HD422 (MPEG-2 4:2:2P@HL, 50 Mbit/s) is defined at"},
        {{"--codec", "xdcam-hd422", "--scan", "interlaced", "--field-order", "bff", "x.mxf"},
         "XDCAM HD422 (MPEG-2 4:2:2P@HL, 50 Mbit/s) is interlaced top field first only"},
        {{"--codec", "avc-intra-100", "--scan", "interlaced", "x.mov"},
         "QuickTime cannot carry interlaced AVC-Intra 100 (H.264 High 4:2:2 Intra)"},
    };
    for (const Refusal& refusal : kRefusals) {
        std::vector<std::string> options = refusal.options;
        options.back() = (mRoot / options.back()).string();
        const Outcome outcome = Run({}, options);
        EXPECT_EQ(outcome.exitCode, 2) << refusal.message;
        EXPECT_NE(outcome.err.find(refusal.message), std::string::npos) << outcome.err;
        EXPECT_FALSE(fs::exists(options.back())) << refusal.message;
    }
}

// ---------------------------------------------------------------------------
// One mono track a channel: a 5.1 BLITS leader in MXF, its six tracks merged
// back into one file by ffmpeg in their order, verifies with every channel in
// its place.

TEST_F(LeaderDelivery, MonoTracksOfA51LeaderVerifyWithEveryChannelInPlace) {
    const fs::path file = mRoot / "mono.mxf";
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
    ToolOutput("ffmpeg -v error -i " + ShellQuoted(file.string()) +
               " -filter_complex '[0:a:0][0:a:1][0:a:2][0:a:3][0:a:4][0:a:5]amerge=inputs=6' "
               "-c:a pcm_s24le " +
               ShellQuoted(merged.string()));
    const Outcome verified =
        hosttests::RunProgram(BARSANDTONE_PROGRAM, {"verify", merged.string()}, mRoot);
    EXPECT_EQ(verified.exitCode, 0) << verified.out << verified.err;
    EXPECT_NE(verified.out.find("blits, confidence"), std::string::npos) << verified.out;
}

TEST_F(LeaderDelivery, AudioTracksTakesOneOrMono) {
    const fs::path file = mRoot / "x.mov";
    const Outcome outcome = Run({}, {"--audio-tracks", "stereo", file.string()});
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_NE(outcome.err.find("--audio-tracks must be one or mono, not \"stereo\""),
              std::string::npos)
        << outcome.err;
    EXPECT_FALSE(fs::exists(file));
}

// ---------------------------------------------------------------------------
// The README's table of what the leader writes is the one the format tables
// make (the help shows the same rows).

TEST(LeaderFormatTable, TheReadmeShowsTheTableTheFormatTablesMake) {
    const std::string table = barsandtone::app::LeaderFormatMarkdown();
    EXPECT_NE(hosttests::ReadFile(README_FILE).find(table), std::string::npos)
        << "README.md should hold:\n"
        << table;
    EXPECT_NE(barsandtone::app::LeaderFormatHelp().find("xdcam-hd422"), std::string::npos);
}

}  // namespace
