// The leader writer's broadcast formats, AVC-Intra 100 and XDCAM HD422, read
// back with ffprobe and mediainfo and decoded with ffmpeg.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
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
using hosttests::ShellQuoted;
using hosttests::ToolOutput;
namespace fs = std::filesystem;

// One row feeds the test twice: the first fields describe the streams handed to the writer, the
// rest are the answers the outside tools must give. Rows are filled by position, so a field added
// or moved here means changing every row of kCases.
struct BroadcastCase {
    const char* name;
    Container container;
    VideoCodec codec;
    int32_t width, height;
    bool interlaced;
    int32_t rateNumerator, rateDenominator;
    // What ffprobe says.
    const char* codecName;
    const char* profile;
    const char* pixelFormat;
    const char* fieldOrder;
    const char* level;
    const char* codecTag;  // QuickTime's sample description
    // What mediainfo says.
    const char* scanType;
    // Empty means the field is not asked for. Only the QuickTime row names one.
    const char* commercialName;
    // Decoded bar centres within this many codes of their own depth. XDCAM's
    // 50 Mbit/s gives flat bands back exactly, which shows the rounding to 8
    // bits (truncating would be a code off).
    int tolerance;
    // The depth of the coded samples, 8 or 10. It picks the raw format asked of ffmpeg, the bytes
    // per code and the scaling of the expected values.
    int bits;
    // AVC-Intra's coded frame: one fixed size a class and frame rate (SMPTE
    // RP 2027: class 100 at 25 and 50 Hz 568 832 bytes for 1080, 284 672 for
    // 720p50; 472 576 at 29.97 Hz). 0: not fixed.
    int64_t frameBytes;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in its messages;
// without it the struct would be dumped as bytes.
void PrintTo(const BroadcastCase& c, std::ostream* out) {
    *out << c.name;
}

// The expected values: H.264's profile and level as ffprobe names them (High
// 4:2:2 Intra at level 4.1, SMPTE RP 2027's AVC-Intra 100), MPEG-2's 4:2:2 Profile @ High Level
// (profile and level indication 0x82: level 2 in ffprobe's escape numbering), and Apple's AVC-Intra
// sample descriptions (ai15 1080i50, ai12 1080p25, ai1q 720p50).
// clang-format off
constexpr BroadcastCase kCases[] = {
    {"avc_intra_1080i25_mxf", Container::kMxf, VideoCodec::kAvcIntra100, 1920, 1080, true, 25, 1,
     "h264", "High 4:2:2 Intra", "yuv422p10le", "tt", "41", "[0][0][0][0]", "MBAFF", "", 4, 10, 568832},
    {"avc_intra_1080i29_97_mxf", Container::kMxf, VideoCodec::kAvcIntra100, 1920, 1080, true, 30000, 1001,
     "h264", "High 4:2:2 Intra", "yuv422p10le", "tt", "41", "[0][0][0][0]", "MBAFF", "", 4, 10, 472576},
    {"avc_intra_1080p25_mov", Container::kQuickTime, VideoCodec::kAvcIntra100, 1920, 1080, false, 25, 1,
     "h264", "High 4:2:2 Intra", "yuv422p10le", "progressive", "41", "ai12", "Progressive", "AVC-Intra 100", 4, 10, 568832},
    {"avc_intra_720p50_mxf", Container::kMxf, VideoCodec::kAvcIntra100, 1280, 720, false, 50, 1,
     "h264", "High 4:2:2 Intra", "yuv422p10le", "progressive", "41", "[0][0][0][0]", "Progressive", "", 4, 10, 284672},
    {"xdcam_1080i25_mxf", Container::kMxf, VideoCodec::kXdcamHd422, 1920, 1080, true, 25, 1,
     "mpeg2video", "4:2:2", "yuv422p", "tt", "2", "[0][0][0][0]", "Interlaced", "", 0, 8, 0},
    {"xdcam_1080p29_97_mxf", Container::kMxf, VideoCodec::kXdcamHd422, 1920, 1080, false, 30000, 1001,
     "mpeg2video", "4:2:2", "yuv422p", "progressive", "2", "[0][0][0][0]", "Progressive", "", 0, 8, 0},
    {"xdcam_720p50_mxf", Container::kMxf, VideoCodec::kXdcamHd422, 1280, 720, false, 50, 1,
     "mpeg2video", "4:2:2", "yuv422p", "progressive", "2", "[0][0][0][0]", "Progressive", "", 0, 8, 0},
};
// clang-format on

// Four flat vertical bands, a different order for each seed.
Picture422 Banded(int32_t width, int32_t height, int seed) {
    Picture422 picture(width, height);
    // Y, Cb and Cr as 10-bit narrow-range codes: white, 75 % yellow, black and 75 % magenta in
    // BT.709.
    constexpr uint16_t kBands[][3] = {
        {940, 512, 512}, {674, 176, 543}, {64, 512, 512}, {251, 771, 817}};
    for (int32_t line = 0; line < height; ++line) {
        for (int32_t x = 0; x < width; ++x) {
            // x * 4 / width numbers the quarter of the line. At 1920 wide, x = 480 is in quarter
            // 1, so seed 0 takes row 1 and seed 1 takes row 2. Each band therefore differs between
            // the two seeds.
            const auto& band = kBands[(x * 4 / width + seed) % 4];
            picture.y[picture.LumaIndex(x, line)] = band[0];
            // In 4:2:2 two neighbouring pixels share one Cb and one Cr, so each is written twice.
            // Both writes carry the same value because the band edges, at multiples of 480 or 320,
            // are even.
            picture.cb[picture.ChromaIndex(x, line)] = band[1];
            picture.cr[picture.ChromaIndex(x, line)] = band[2];
        }
    }
    return picture;
}

// Asks for a single field of the video stream through mediainfo's template syntax. The template is
// quoted because its semicolon would otherwise end the shell command, and the answer is trimmed
// before it is compared.
std::string MediaInfo(const fs::path& file, const std::string& field) {
    return hosttests::Trimmed(ToolOutput("mediainfo " +
                                         ShellQuoted("--Inform=Video;%" + field + "%") + " " +
                                         ShellQuoted(file.string())));
}

class BroadcastCodec : public testing::TestWithParam<BroadcastCase> {
  protected:
    void SetUp() override { fs::create_directories(mFolder); }
    void TearDown() override { fs::remove_all(mFolder); }

    // GoogleTest builds a new fixture for each case, so this is set before SetUp creates the
    // folder, and TearDown removes the same path.
    fs::path mFolder = hosttests::ScratchFolder();
};

constexpr int kFrames = 30;  // more than one GOP of XDCAM's

// Writes thirty frames, then checks the file from the outside in: the stream's description, the
// coded packets' sizes, and last the decoded samples.
TEST_P(BroadcastCodec, ReadsBackAsTheFormatDefinesIt) {
    const BroadcastCase& c = GetParam();
    LeaderStreams streams;
    streams.container = c.container;
    streams.codec = c.codec;
    streams.width = c.width;
    streams.height = c.height;
    streams.interlaced = c.interlaced;
    streams.rateNumerator = c.rateNumerator;
    streams.rateDenominator = c.rateDenominator;
    streams.channelCount = 2;
    // An unwritable combination ends the case here with the reason as text; past this point it
    // would show as an exception from the writer's constructor.
    ASSERT_EQ(WhyNotWritable(streams), "");
    const fs::path file = mFolder / ("leader" + std::string(FormatOf(c.container).extension));
    // Used both to write and, further down, to work out what should come back, so the two cannot
    // drift apart. The picture changes once, at frame 12.
    const auto pictureOf = [&](int frame) { return Banded(c.width, c.height, frame < 12 ? 0 : 1); };
    {
        const int descriptor = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(descriptor, 0);
        LeaderWriter writer(descriptor, streams);
        const int64_t samplesPerFrame =
            int64_t{48000} * c.rateDenominator / c.rateNumerator;  // whole at these rates
        for (int frame = 0; frame < kFrames; ++frame) {
            // Value-initialised, so it is silence: interleaved samples for the two channels set in
            // channelCount.
            const std::vector<int32_t> audio(2 * static_cast<std::size_t>(samplesPerFrame));
            // Only frames 0 and 12 are handed over as pictures, the two at which pictureOf
            // changes. The 12 here and the one in pictureOf must stay equal, or the frames held
            // after the change would be compared with the wrong picture.
            if (frame > 0 && frame != 12) {
                writer.RepeatFrame(audio);
            } else {
                writer.WriteFrame(pictureOf(frame), audio);
            }
        }
        writer.Finish();
        // Nothing of these was reused: every frame went to the encoder.
        EXPECT_EQ(writer.EncodedFrames(), kFrames);
        close(descriptor);
    }

    auto video = hosttests::ProbeStream(
        file.string(), "v:0",
        "stream=codec_name,profile,pix_fmt,field_order,level,codec_tag_string,width,height,"
        "bit_rate,r_frame_rate");
    EXPECT_EQ(video["codec_name"], c.codecName);
    EXPECT_EQ(video["profile"], c.profile);
    EXPECT_EQ(video["pix_fmt"], c.pixelFormat);
    EXPECT_EQ(video["field_order"], c.fieldOrder);
    EXPECT_EQ(video["level"], c.level);
    EXPECT_EQ(video["codec_tag_string"], c.codecTag);
    EXPECT_EQ(video["width"], std::to_string(c.width));
    EXPECT_EQ(video["height"], std::to_string(c.height));
    EXPECT_EQ(MediaInfo(file, "ScanType"), c.scanType);
    // An empty expectation skips the question; it does not demand an empty answer.
    if (*c.commercialName != '\0') {
        EXPECT_EQ(MediaInfo(file, "Format_Commercial_IfAny"), c.commercialName);
    }
    // Prints one packet size a line, in stream order.
    const std::string sizes =
        ToolOutput("ffprobe -v error -select_streams v:0 -show_entries packet=size -of csv=p=0 " +
                   ShellQuoted(file.string()));
    std::vector<int64_t> packetBytes;
    // Walks the text line by line. From "568832\n568832\n" the first pass finds the newline at 6,
    // reads 568832 and moves to 7. A last line without a newline is read to the end of the text,
    // and setting `at` to the size then ends the loop.
    for (std::size_t at = 0; at < sizes.size();) {
        const std::size_t end = sizes.find('\n', at);
        packetBytes.push_back(std::stoll(sizes.substr(at, end - at)));
        at = end == std::string::npos ? sizes.size() : end + 1;
    }
    // One packet a frame, for interlaced pictures too: both fields travel in the same packet.
    EXPECT_EQ(packetBytes.size(), static_cast<std::size_t>(kFrames));
    if (c.frameBytes != 0) {
        for (std::size_t frame = 0; frame < packetBytes.size(); ++frame) {
            EXPECT_EQ(packetBytes[frame], c.frameBytes) << "frame " << frame;
        }
    }
    if (c.codec == VideoCodec::kXdcamHd422) {
        // A constant 50 Mbit/s, as the sequence header says and as the
        // pictures add up to (within the last GOP's rounding).
        EXPECT_EQ(video["bit_rate"], "50000000");
        EXPECT_EQ(MediaInfo(file, "BitRate_Mode"), "CBR");
        EXPECT_EQ(MediaInfo(file, "Format_Profile"), "4:2:2@High");
        int64_t bytes = 0;
        for (const int64_t size : packetBytes) bytes += size;
        // At 25 fps thirty frames last 1.2 s, so 50 Mbit/s comes to 7 500 000 bytes. The allowed
        // 2.5 Mbit/s is 5 %, or 375 000 bytes either way.
        const double seconds = kFrames * static_cast<double>(c.rateDenominator) / c.rateNumerator;
        EXPECT_NEAR(static_cast<double>(bytes) * 8 / seconds, 50e6, 2.5e6);
    }

    // Every frame decodes; each band's centre within the tolerance of its
    // code at the format's depth (10-bit codes rounded for 8 bits).
    const std::string pixelFormat = c.bits == 8 ? "yuv422p" : "yuv422p10le";
    // With -xerror a decoding error stops ffmpeg, which leaves the output short and fails the size
    // check below.
    const std::string decoded =
        ToolOutput("ffmpeg -v error -xerror -i " + ShellQuoted(file.string()) +
                   " -map 0:v:0 -f rawvideo -pix_fmt " + pixelFormat + " -");
    const std::size_t bytesPerCode = c.bits == 8 ? 1 : 2;
    // Width times height luma codes plus two chroma planes of half that size: 4 147 200 for
    // 1920x1080. The cast comes first so that the whole product is worked out in size_t.
    const std::size_t frameCodes = static_cast<std::size_t>(c.width) * c.height * 2;
    // Fatal on a mismatch, because the lambdas below index into `decoded` without checking bounds.
    ASSERT_EQ(decoded.size(), frameCodes * bytesPerCode * kFrames);
    // Frames 0, 5 and 10 show the first picture, 15, 20 and 25 the second, so the change and the
    // held frames on both sides of it are covered.
    for (int frame = 0; frame < kFrames; frame += 5) {
        const Picture422 sent = pictureOf(frame);
        // Reads one code of the current frame. Frames lie back to back, and `index` counts through
        // Y, then Cb, then Cr.
        const auto code = [&](std::size_t index) {
            const std::size_t at = (frame * frameCodes + index) * bytesPerCode;
            // char may be signed, so the byte goes through uint8_t before it widens; 0xAC would
            // otherwise turn negative. With ten bits the low byte comes first: 0xAC, 0x03 is
            // 0x3AC, or 940.
            const auto low = static_cast<uint8_t>(decoded[at]);
            return bytesPerCode == 1 ? int{low}
                                     : int{low} | static_cast<uint8_t>(decoded[at + 1]) << 8;
        };
        const auto expected = [&](uint16_t tenBit) {
            // Adding 2 before dividing by 4 rounds to nearest: 674 becomes 169, where plain
            // division would give 168.
            return c.bits == 8 ? (tenBit + 2) / 4 : int{tenBit};
        };
        // Where the chroma planes begin within a frame, in codes: 2 073 600 and 3 110 400 for
        // 1920x1080.
        const std::size_t cbStart = sent.y.size(), crStart = cbStart + sent.cb.size();
        // The step is odd, so successive lines (8, 45, 82) alternate between the two fields of an
        // interlaced picture. The outermost eight lines at top and bottom are left out.
        for (int32_t line = 8; line < c.height - 8; line += 37) {
            for (int32_t band = 0; band < 4; ++band) {
                // The middle of each band, 240, 720, 1200 and 1680 at 1920 wide, as far as
                // possible from the edges where a lossy codec rings.
                const int32_t x = (2 * band + 1) * c.width / 8;
                const std::size_t luma = sent.LumaIndex(x, line),
                                  chroma = sent.ChromaIndex(x, line);
                // A tolerance of 0, as the XDCAM rows have it, makes this a test for equality.
                EXPECT_NEAR(code(luma), expected(sent.y[luma]), c.tolerance)
                    << "frame " << frame << " line " << line << " band " << band;
                EXPECT_NEAR(code(cbStart + chroma), expected(sent.cb[chroma]), c.tolerance);
                EXPECT_NEAR(code(crStart + chroma), expected(sent.cr[chroma]), c.tolerance);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, BroadcastCodec, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<BroadcastCase>& info) {
                             // GoogleTest takes only letters, digits and underscores in a case's
                             // name and wants each name once, hence spellings such as 29_97 in the
                             // table.
                             return std::string(info.param.name);
                         });

// For codecs that must not reuse packets, BARSANDTONE_ENCODE_EVERY_FRAME
// changes nothing: the same packets either way, every frame encoded.
TEST(BroadcastCodecSwitch, EncodingEveryFrameChangesNothing) {
    const fs::path folder = hosttests::ScratchFolder();
    fs::create_directories(folder);
    for (const VideoCodec codec : {VideoCodec::kAvcIntra100, VideoCodec::kXdcamHd422}) {
        SCOPED_TRACE(std::string(FormatOf(codec).name));
        std::string packets[2];
        // `every` is both the setting for the pass and the slot its packets go to.
        for (const int every : {0, 1}) {
            // Set explicitly in both passes, so a value inherited from the shell cannot decide the
            // result, and before the writer is built.
            setenv("BARSANDTONE_ENCODE_EVERY_FRAME", every == 1 ? "1" : "0", 1);
            LeaderStreams streams;
            streams.container = Container::kMxf;
            streams.codec = codec;
            // Raster, rate and channel count stay at their defaults. The 1920x1080 picture and the
            // 1920 samples for each of two channels (48000 / 25) below have to match those
            // defaults.
            streams.interlaced = true;
            const fs::path file = folder / "leader.mxf";
            const int descriptor =
                open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            {
                // The inner block destroys the writer before its descriptor is closed.
                LeaderWriter writer(descriptor, streams);
                const std::vector<int32_t> audio(2 * 1920);
                writer.WriteFrame(Banded(1920, 1080, 0), audio);
                // Fifteen repeats of one picture are the case in which a packet could be reused,
                // so this is where the switch would show if it had any effect.
                for (int frame = 1; frame < 16; ++frame) writer.RepeatFrame(audio);
                writer.Finish();
                EXPECT_EQ(writer.EncodedFrames(), 16);
            }
            close(descriptor);
            // Copies the packets without decoding and hashes each one, sound included through -map
            // 0. The next pass truncates the same file, so the hashes are taken now.
            packets[every] = ToolOutput("ffmpeg -v error -xerror -i " + ShellQuoted(file.string()) +
                                        " -map 0 -c copy -f framemd5 -");
        }
        EXPECT_EQ(packets[0], packets[1]);
    }
    // The environment belongs to the whole process; left set, it would reach tests that run later.
    unsetenv("BARSANDTONE_ENCODE_EVERY_FRAME");
    fs::remove_all(folder);
}

// Each refusal is checked three ways: the reason as text, the exception from the constructor, and
// a file that is still empty.
TEST(BroadcastCodecRefusals, RastersAndRatesTheFormatDoesNotDefineAreRefused) {
    struct Case {
        Container container;
        VideoCodec codec;
        int32_t width, height;
        bool interlaced;
        int32_t rateNumerator, rateDenominator;
        const char* message;
        // Last and defaulted, so that only the row about field order has to give it.
        bool topFieldFirst = true;
    };
    const Case kRefusals[] = {
        {Container::kMxf, VideoCodec::kAvcIntra100, 1920, 1080, false, 24, 1,
         "AVC-Intra 100 (H.264 High 4:2:2 Intra) is defined at 1080i25, 1080i29.97, "
         "1080p23.976, 1080p25, 1080p29.97, 720p50, 720p59.94 only, not 1920x1080 progressive "
         "at 24 fps"},
        {Container::kMxf, VideoCodec::kAvcIntra100, 1280, 720, true, 25, 1,
         "AVC-Intra 100 (H.264 High 4:2:2 Intra) is defined at 1080i25, 1080i29.97, "
         "1080p23.976, 1080p25, 1080p29.97, 720p50, 720p59.94 only, not 1280x720 interlaced at "
         "25 fps"},
        {Container::kMxf, VideoCodec::kXdcamHd422, 720, 576, false, 25, 1,
         "XDCAM HD422 (MPEG-2 4:2:2P@HL, 50 Mbit/s) is defined at 1080i25, 1080i29.97, "
         "1080p23.976, 1080p25, 1080p29.97, 720p50, 720p59.94 only, not 720x576 progressive at "
         "25 fps"},
        {Container::kMxf, VideoCodec::kXdcamHd422, 1920, 1080, false, 60000, 1001,
         "XDCAM HD422 (MPEG-2 4:2:2P@HL, 50 Mbit/s) is defined at 1080i25, 1080i29.97, "
         "1080p23.976, 1080p25, 1080p29.97, 720p50, 720p59.94 only, not 1920x1080 progressive "
         "at 60000/1001 fps"},
        {Container::kMxf, VideoCodec::kXdcamHd422, 1920, 1080, true, 30000, 1001,
         "XDCAM HD422 (MPEG-2 4:2:2P@HL, 50 Mbit/s) is interlaced top field first only", false},
        {Container::kQuickTime, VideoCodec::kAvcIntra100, 1920, 1080, true, 25, 1,
         "QuickTime cannot carry interlaced AVC-Intra 100 (H.264 High 4:2:2 Intra); its "
         "interlaced codecs are prores-hq, v210"},
        {Container::kQuickTime, VideoCodec::kXdcamHd422, 1920, 1080, true, 25, 1,
         "QuickTime cannot carry XDCAM HD422 (MPEG-2 4:2:2P@HL, 50 Mbit/s); it carries "
         "prores-hq, dnxhr-hqx, v210, avc-intra-100"},
        {Container::kMatroska, VideoCodec::kAvcIntra100, 1920, 1080, true, 25, 1,
         "Matroska cannot carry AVC-Intra 100 (H.264 High 4:2:2 Intra); it carries ffv1, "
         "prores-hq"},
    };
    const fs::path folder = hosttests::ScratchFolder();
    fs::create_directories(folder);
    for (const Case& c : kRefusals) {
        SCOPED_TRACE(c.message);
        LeaderStreams streams;
        streams.container = c.container;
        streams.codec = c.codec;
        streams.width = c.width;
        streams.height = c.height;
        streams.interlaced = c.interlaced;
        streams.topFieldFirst = c.topFieldFirst;
        streams.rateNumerator = c.rateNumerator;
        streams.rateDenominator = c.rateDenominator;
        EXPECT_EQ(WhyNotWritable(streams), c.message);
        const fs::path file = folder / "refused";
        const int descriptor = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // The constructor itself must throw; no frame is offered.
        EXPECT_THROW(LeaderWriter(descriptor, streams), MediaError) << c.message;
        close(descriptor);
        EXPECT_EQ(fs::file_size(file), 0u) << c.message;
    }
    fs::remove_all(folder);
}

}  // namespace
