// The GStreamer plug-in through GStreamer's own tools (gst-inspect-1.0,
// gst-launch-1.0) and, for seeks and timestamps, its C API: sound and
// pictures compared with the module's, files read back with ffmpeg, ffprobe
// and `barsandtone verify`.

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "FrameworkSupport/FrameworkTools.h"
#include "FrameworkSupport/ModuleOutput.h"
#include "OutsideTools.h"
#include "ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using frameworktests::ModuleBlocks;
using frameworktests::Settings;
using hosttests::Outcome;

// The plug-in from the build, its registry kept apart from the user's, and
// scanned in the process that loads it.
void UseBuiltPlugin() {
    // The last argument of 1 replaces a value already in the environment. All three must be set
    // before gst_init, which reads them when it loads the registry.
    setenv("GST_PLUGIN_PATH", GST_PLUGIN_FOLDER, 1);
    // The process id in the name keeps test processes that run at the same time from sharing one
    // registry file.
    setenv("GST_REGISTRY",
           (fs::path(testing::TempDir()) /
            ("barsandtone-gst-registry-" + std::to_string(getpid()) + ".bin"))
               .c_str(),
           1);
    setenv("GST_REGISTRY_FORK", "no", 1);
}

// GStreamer is set up once for the suite, while the scratch folder is made afresh for each test,
// so files of one test cannot satisfy another.
class GStreamerElements : public testing::Test {
  protected:
    // The environment comes first, as gst_init scans for plug-ins by it. GStreamerSound inherits
    // this function, so it runs again for that suite in the same process; the variables get the
    // same values and a repeated gst_init has no effect.
    static void SetUpTestSuite() {
        UseBuiltPlugin();
        gst_init(nullptr, nullptr);
    }
    // Reads the path back from the environment, so the file name is put together in one place,
    // UseBuiltPlugin.
    static void TearDownTestSuite() { std::remove(std::getenv("GST_REGISTRY")); }

    void SetUp() override {
        // Clears what a run that ended before its TearDown may have left in the folder.
        fs::remove_all(mRoot);
        fs::create_directories(mRoot);
    }
    void TearDown() override { fs::remove_all(mRoot); }

    // Returns the outcome unchecked, because some tests expect the pipeline to fail. Those that
    // need success assert the exit code themselves.
    Outcome Launch(const std::vector<std::string>& pipeline) const {
        std::vector<std::string> arguments = {"-q"};
        arguments.insert(arguments.end(), pipeline.begin(), pipeline.end());
        return frameworktests::RunFrameworkTool("gst-launch-1.0", arguments, mRoot);
    }

    // The module's steady tone sounds at its default -12.04 dBFS, not at the
    // -18 dBFS nominal of the identification sequences.
    Outcome Verify(const fs::path& file, const std::string& sequence) const {
        const std::string nominal = sequence == "steady-tone" ? "-12.04" : "-18";
        return hosttests::RunProgram(
            BARSANDTONE_PROGRAM, {"verify", "--expect", sequence, "--nominal-level", nominal, file},
            mRoot);
    }

    fs::path mRoot = hosttests::ScratchFolder();
};

// ---------------------------------------------------------------------------
// gst-inspect-1.0 sees the plug-in, its three elements and their properties.

TEST_F(GStreamerElements, InspectListsTheElementsAndTheirProperties) {
    // FrameworkToolOutput expects an exit code of 0, so an element that cannot be inspected is
    // reported there, with the tool's error text, before its properties are looked for.
    const auto inspect = [this](const char* name) {
        return frameworktests::FrameworkToolOutput("gst-inspect-1.0", {name}, mRoot);
    };
    const std::string plugin = inspect("barsandtone");
    for (const char* element : {"barsandtonevideosrc", "barsandtoneaudiosrc", "barsandtonesrc"}) {
        EXPECT_NE(plugin.find(element), std::string::npos) << element;
        const std::string details = inspect(element);
        for (const char* property :
             {"module", "frequency", "level", "identify", "channels", "length", "is-live"}) {
            // The spaces around the name make it match as a whole word at the start of a listing
            // entry; a bare search for "level" or "length" could be met by a description or a
            // longer name.
            EXPECT_NE(details.find(std::string("  ") + property + " "), std::string::npos)
                << element << " lacks " << property;
        }
    }
    EXPECT_NE(inspect("barsandtoneaudiosrc").find("num-buffers"), std::string::npos);
    const std::string bin = inspect("barsandtonesrc");
    // The bin has one source pad for pictures and one for sound, which pipelines address as
    // s.video and s.audio when the bin is named s.
    EXPECT_NE(bin.find("SRC template: 'video'"), std::string::npos) << bin;
    EXPECT_NE(bin.find("SRC template: 'audio'"), std::string::npos) << bin;
}

// ---------------------------------------------------------------------------
// The sound through wavenc: what verify passes, sample for sample the
// module's, asked in the element's 1024-sample buffers.

struct SoundCase {
    // One sound described twice: as properties for the element and as settings for the module. The
    // two must mean the same tone, rate and channels, or the comparison fails with both sides
    // working.
    const char* name;
    std::vector<std::string> properties;
    const char* format;  // the caps' sample format
    int sampleRate;
    double seconds;
    ToneSettings settings;
    // Also gives the channel count expected in the file, through its size.
    std::vector<int> fileOrder;
    const char* sequence;  // verify --expect
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SoundCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const SoundCase& c, std::ostream* out) {
    *out << c.name;
}

// GStreamerElements is already a testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class GStreamerSound : public GStreamerElements, public testing::WithParamInterface<SoundCase> {};

// Decoded to raw 32-bit floats on standard output, so float files are compared without a rounding
// to integer codes in between.
std::vector<float> DecodedFloats(const fs::path& file) {
    return frameworktests::WordsOf<float>(hosttests::ToolOutput(
        "ffmpeg -v error -i " + hosttests::ShellQuoted(file) + " -f f32le -c:a pcm_f32le -"));
}

TEST_P(GStreamerSound, ThroughWavencIsTheModulesSoundAndVerifyPassesIt) {
    const SoundCase& c = GetParam();
    const fs::path file = mRoot / "sound.wav";
    // std::to_string writes a double with six decimals, so 12.0 is passed as length=12.000000.
    std::vector<std::string> pipeline = {"barsandtoneaudiosrc",
                                         "length=" + std::to_string(c.seconds)};
    // The properties have to stand before the first "!", where gst-launch still applies them to
    // the source.
    pipeline.insert(pipeline.end(), c.properties.begin(), c.properties.end());
    pipeline.insert(pipeline.end(), {"!",
                                     std::string("audio/x-raw,format=") + c.format +
                                         ",rate=" + std::to_string(c.sampleRate),
                                     "!", "wavenc", "!", "filesink", "location=" + file.string()});
    const Outcome launched = Launch(pipeline);
    // Stops here on failure, since the later steps would read a file that is missing or cut short.
    ASSERT_EQ(launched.exitCode, 0) << launched.err;

    const auto facts =
        hosttests::ProbeStream(file, "a:0", "stream=codec_name,sample_rate,channels");
    EXPECT_EQ(facts.at("sample_rate"), std::to_string(c.sampleRate));
    EXPECT_EQ(facts.at("channels"), std::to_string(c.fileOrder.size()));
    const Outcome verified = Verify(file, c.sequence);
    EXPECT_EQ(verified.exitCode, 0) << verified.out << verified.err;

    // Samples per channel: 8 s at 44100 are 352800. The products of these cases are whole numbers,
    // so the cast drops nothing.
    const auto samples = static_cast<int64_t>(c.seconds * c.sampleRate);
    // The block size matches the element's buffers, so the module is asked for the same ranges on
    // both sides. 3 s at 48000 are 144000 samples: 140 blocks of 1024 and a last one of 640.
    const std::vector<float> expected = ModuleBlocks(c.settings, 0, samples, 1024, c.fileOrder);
    if (std::string(c.format) == "F32LE") {
        const std::vector<float> decoded = DecodedFloats(file);
        // This form of std::mismatch does not look for the end of the second range, so the sizes
        // must be equal before it runs.
        ASSERT_EQ(decoded.size(), expected.size());
        const auto mismatch = std::mismatch(decoded.begin(), decoded.end(), expected.begin());
        // The division by 2 turns an index into interleaved words into a sample number, as the
        // float case is stereo: word 2001 belongs to sample 1000.
        EXPECT_EQ(mismatch.first, decoded.end())
            << "first difference at sample " << (mismatch.first - decoded.begin()) / 2;
    } else {
        const std::vector<int32_t> decoded =
            frameworktests::WordsOf<int32_t>(hosttests::DecodedAudio(file));
        // Codes24 puts the 24-bit code in the upper bits of a 32-bit word: 0.5 becomes 4194304 ×
        // 256 = 1073741824. The S32LE case is held to the same words, so its low eight bits are
        // expected to be zero.
        const std::vector<int32_t> codes = frameworktests::Codes24(expected);
        ASSERT_EQ(decoded.size(), codes.size());
        const auto mismatch = std::mismatch(decoded.begin(), decoded.end(), codes.begin());
        EXPECT_EQ(mismatch.first, decoded.end())
            << "first difference at word " << (mismatch.first - decoded.begin());
    }
}

// The formats are chosen by display name and by short name, so both spellings pass through the
// property. The 44100 Hz case must give its rate to Settings as well, which otherwise assumes
// 48000.
INSTANTIATE_TEST_SUITE_P(
    Clips, GStreamerSound,
    testing::Values(SoundCase{"BLITS_S24LE",
                              {"identify=BLITS (5.1)", "channels=6"},
                              "S24LE",
                              48000,
                              12.0,
                              Settings(6, kModeIdentifyChannels, kBlits, 1000.0f),
                              frameworktests::kSurroundOrder,
                              "blits"},
                    SoundCase{
                        "EbuMultichannel_S32LE_44100",
                        {"identify=ebu-multichannel", "channels=6"},
                        "S32LE",
                        44100,
                        8.0,
                        Settings(6, kModeIdentifyChannels, kEbuMultichannel, 1000.0f, 44100.0f),
                        frameworktests::kSurroundOrder,
                        "ebu-multichannel"},
                    SoundCase{"EbuStereo_F32LE",
                              {"identify=ebu-stereo-1000"},
                              "F32LE",
                              48000,
                              8.0,
                              Settings(2, kModeIdentifyChannels, kEbuStereo1000, 1000.0f),
                              frameworktests::kStereoOrder,
                              "ebu-stereo-1000"},
                    SoundCase{"Steady997Hz_S24LE",
                              {"frequency=997"},
                              "S24LE",
                              48000,
                              3.0,
                              Settings(2, kModeSteadyTone, kEbuStereo1000, 997.0f),
                              frameworktests::kStereoOrder,
                              "steady-tone"}));

// ---------------------------------------------------------------------------
// The pictures: each format decoded by ffmpeg gives the host's 10-bit
// picture of the module's frame (8-bit UYVY within one code of it), every
// frame the same, in the colorimetry of the raster.

struct PictureCase {
    const char* format;
    int32_t width, height;
    const char* ffmpegInput;  // how ffmpeg reads the raw file
    const char* ffmpegOutput;
    int bitsShift;  // decoded codes are the 10-bit ones shifted right by this
    // The format the module is asked to draw in, which does not follow from the file's: v210 at
    // 720x486 is made from the 8-bit frame, v210 at 1280x720 from the float one.
    uint32_t modulePixelFormat;
    barsandtone::YCbCrMatrix matrix;
    const char* colorimetry;
};

TEST_F(GStreamerElements, PicturesDecodeToTheHostsPictureOfTheModulesFrame) {
    using barsandtone::YCbCrMatrix;
    const PictureCase kCases[] = {
        {"I422_10LE", 1920, 1080, "-f rawvideo -pix_fmt yuv422p10le", "yuv422p10le", 0,
         PixelFormatYCbCr32f, YCbCrMatrix::kBt709, "colorimetry=(string)bt709"},
        // 1280 is no multiple of v210's six-pixel groups: the last is padded.
        {"v210", 1280, 720, "-f v210", "yuv422p10le", 0, PixelFormatYCbCr32f, YCbCrMatrix::kBt709,
         "colorimetry=(string)bt709"},
        {"UYVY", 720, 576, "-f rawvideo -pix_fmt uyvy422", "yuv422p", 2, PixelFormatYCbCr8,
         YCbCrMatrix::kBt601, "colorimetry=(string)bt601"},
        {"v210", 720, 486, "-f v210", "yuv422p10le", 0, PixelFormatYCbCr8, YCbCrMatrix::kBt601,
         "colorimetry=(string)bt601"},
    };
    constexpr int kFrames = 3;
    for (const PictureCase& c : kCases) {
        SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.width));
        const fs::path file = mRoot / "pictures.raw";
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        // Runs with -v instead of through Launch, which passes -q: the verbose output prints the
        // negotiated caps, and the colorimetry is looked for in them.
        const Outcome launched = frameworktests::RunFrameworkTool(
            "gst-launch-1.0",
            {"-v", "barsandtonevideosrc", "num-buffers=" + std::to_string(kFrames), "!",
             std::string("video/x-raw,format=") + c.format + ",width=" + std::to_string(c.width) +
                 ",height=" + std::to_string(c.height) + ",framerate=25/1",
             "!", "filesink", "location=" + file.string()},
            mRoot);
        ASSERT_EQ(launched.exitCode, 0) << launched.err;
        EXPECT_NE(launched.out.find(c.colorimetry), std::string::npos) << launched.out;

        // One picture serves for all the frames of the file, in 10-bit codes whatever the file's
        // own depth.
        const std::vector<uint16_t> expected =
            frameworktests::ModulePicture(c.width, c.height, c.modulePixelFormat, c.matrix);
        const std::string raw = hosttests::ToolOutput(
            std::string("ffmpeg -v error ") + c.ffmpegInput + " -s " + size + " -i " +
            hosttests::ShellQuoted(file) + " -f rawvideo -pix_fmt " + c.ffmpegOutput + " -");
        std::vector<uint16_t> decoded;
        if (c.bitsShift == 0) {
            decoded = frameworktests::WordsOf<uint16_t>(raw);
        } else {
            // The raw output is held in chars, which may be signed: a byte of 235 would then widen
            // to 65515. The cast to uint8_t in the next line brings it back to 235.
            decoded.assign(raw.begin(), raw.end());
            for (uint16_t& code : decoded) code = static_cast<uint8_t>(code);
        }
        // Guards the pointer arithmetic below, which steps through the decoded words one whole
        // picture at a time.
        ASSERT_EQ(decoded.size(), kFrames * expected.size());
        std::vector<uint16_t> shifted = expected;
        for (uint16_t& code : shifted) {
            // Adding 2 before the shift by 2 rounds to the nearest 8-bit code, with halves going
            // up: 940 gives 235, 942 gives 236. For 10-bit output both the addend and the shift
            // are 0 and the code stays as it is.
            code = static_cast<uint16_t>((code + (c.bitsShift == 0 ? 0 : 2)) >> c.bitsShift);
        }
        for (int frame = 0; frame < kFrames; ++frame) {
            EXPECT_LE(frameworktests::LargestDifference(decoded.data() + frame * expected.size(),
                                                        shifted.data(), expected.size()),
                      1)
                << "frame " << frame;
        }
    }
}

// ---------------------------------------------------------------------------
// Seeks and timestamps through the C API: an appsink pulls the buffers.

class Pipeline {
  public:
    // The description must name its appsink "sink", as that is how it is found. A parse error is
    // recorded as a test failure with GStreamer's own message.
    explicit Pipeline(const std::string& description) {
        GError* error = nullptr;
        mPipeline = gst_parse_launch(description.c_str(), &error);
        if (error != nullptr) {
            ADD_FAILURE() << error->message;
            g_error_free(error);
        }
        // Returns a new reference, separate from the one the pipeline holds; the destructor gives
        // it back.
        mSink = gst_bin_get_by_name(GST_BIN(mPipeline), "sink");
    }
    ~Pipeline() {
        // Elements have to be in the NULL state before their last reference goes. This also stops
        // the streaming threads before the objects are released.
        gst_element_set_state(mPipeline, GST_STATE_NULL);
        gst_object_unref(mSink);
        gst_object_unref(mPipeline);
    }

    // Prerolled, then seeked (flushing, accurate) to `time`, up to `stop`
    // when it is given, then playing.
    void PlayFrom(GstClockTime time, GstClockTime stop = GST_CLOCK_TIME_NONE) {
        // Prerolling first means that the caps are settled and the source is running when the seek
        // arrives. The assertions in these helpers return from the helper, not from the test that
        // called it.
        Preroll();
        // A start at 0 without a stop sends no seek, so PlayFrom(0) tests the stream as it begins
        // by itself.
        if (time != 0 || GST_CLOCK_TIME_IS_VALID(stop)) {
            ASSERT_TRUE(Seek(1.0, time, stop));
            // A flushing seek throws the prerolled buffer away, so the pipeline prerolls again.
            // Waiting for it makes sure that the first buffer pulled comes from after the seek.
            ASSERT_EQ(gst_element_get_state(mPipeline, nullptr, nullptr, 10 * GST_SECOND),
                      GST_STATE_CHANGE_SUCCESS);
        }
        gst_element_set_state(mPipeline, GST_STATE_PLAYING);
    }

    void Preroll() {
        gst_element_set_state(mPipeline, GST_STATE_PAUSED);
        // Going to PAUSED completes in the background, once a buffer has reached the sink. This
        // waits for that, ten seconds at most.
        ASSERT_EQ(gst_element_get_state(mPipeline, nullptr, nullptr, 10 * GST_SECOND),
                  GST_STATE_CHANGE_SUCCESS);
    }

    // A flushing, accurate seek at `rate` to the segment [start, stop).
    bool Seek(double rate, GstClockTime start, GstClockTime stop) {
        // Without a valid stop the type NONE leaves the stop position alone, and the -1 beside it
        // is ignored. The rate is passed through as given, so a test can ask for backward play.
        return gst_element_seek(
                   mPipeline, rate, GST_FORMAT_TIME,
                   static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                   GST_SEEK_TYPE_SET, static_cast<gint64>(start),
                   GST_CLOCK_TIME_IS_VALID(stop) ? GST_SEEK_TYPE_SET : GST_SEEK_TYPE_NONE,
                   GST_CLOCK_TIME_IS_VALID(stop) ? static_cast<gint64>(stop) : -1) != FALSE;
    }

    bool QueryDuration(gint64& duration) {
        return gst_element_query_duration(mPipeline, GST_FORMAT_TIME, &duration) != FALSE;
    }

    // The next buffer that reaches the sink; null at the end of the stream.
    GstSample* Pull() { return gst_app_sink_try_pull_sample(GST_APP_SINK(mSink), 10 * GST_SECOND); }

  private:
    // Owned here: gst_parse_launch hands over the reference that the destructor releases.
    GstElement* mPipeline = nullptr;
    GstElement* mSink = nullptr;
};

// A copy of what the tests compare, so it stays valid after the GStreamer sample is released. The
// offsets count samples per channel for sound and frames for pictures, and offsetEnd is one past
// the last unit: a buffer of samples 72000 to 72999 has 72000 and 73000.
struct PulledBuffer {
    GstClockTime pts, duration;
    guint64 offset, offsetEnd;
    // The buffer's bytes taken as floats, all channels interleaved. The values have meaning for
    // F32LE sound; tests of other formats look at the times and offsets alone.
    std::vector<float> samples;
};

// Gives fewer than `count` buffers if the stream ends first, so callers check the size, or pass a
// count beyond the stream's length to read it to its end.
std::vector<PulledBuffer> PullBuffers(Pipeline& pipeline, int count) {
    std::vector<PulledBuffer> buffers;
    for (int i = 0; i < count; ++i) {
        GstSample* sample = pipeline.Pull();
        // Pull also gives null after ten seconds without a buffer, so a stalled stream shows up as
        // a short list and does not hang the test.
        if (sample == nullptr) break;
        // Borrowed from the sample, so it is not released by itself and must not be used after the
        // sample's unref.
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        PulledBuffer pulled{GST_BUFFER_PTS(buffer),
                            GST_BUFFER_DURATION(buffer),
                            GST_BUFFER_OFFSET(buffer),
                            GST_BUFFER_OFFSET_END(buffer),
                            {}};
        GstMapInfo map;
        gst_buffer_map(buffer, &map, GST_MAP_READ);
        // The map's size is in bytes: 1024 samples of six channels are 24576 bytes, or 6144
        // floats.
        pulled.samples.resize(map.size / sizeof(float));
        std::memcpy(pulled.samples.data(), map.data, pulled.samples.size() * sizeof(float));
        gst_buffer_unmap(buffer, &map);
        gst_sample_unref(sample);
        buffers.push_back(std::move(pulled));
    }
    return buffers;
}

// n × 10⁹ × den / num, rounded down: the timestamp of unit n at num/den a
// second (exact in 64 bits for the counts these tests reach).
GstClockTime TimeOf(uint64_t n, uint64_t num, uint64_t den) {
    // Multiplying before dividing keeps the full precision until the one rounding: frame 60 at
    // 30000/1001 gives 60 × 10⁹ × 1001 / 30000 = 2002000000 ns.
    return static_cast<GstClockTime>(n * GST_SECOND * den / num);
}

TEST_F(GStreamerElements, AudioSeekGivesTheModulesSamplesOfThatTime) {
    // The same sound as the pipeline's properties ask for, with the sample rate left at 48000.
    const ToneSettings blits = Settings(6, kModeIdentifyChannels, kBlits, 1000.0f);
    // Times between samples and on one: the first sample at or after each.
    for (const GstClockTime time : {GstClockTime{3700000013}, GstClockTime{0},
                                    TimeOf(250001, 48000, 1), GstClockTime{7 * GST_SECOND}}) {
        SCOPED_TRACE(time);
        // sync=false lets the sink hand over buffers as they come, without waiting for the clock
        // to reach their times.
        Pipeline pipeline(
            "barsandtoneaudiosrc identify=blits channels=6 length=12 ! "
            "audio/x-raw,format=F32LE,rate=48000 ! appsink name=sink sync=false");
        pipeline.PlayFrom(time);
        const std::vector<PulledBuffer> buffers = PullBuffers(pipeline, 3);
        ASSERT_EQ(buffers.size(), 3u);
        // Rounds up to the first sample at or after the time: 3700000013 ns is 177600.0006
        // samples, so 177601. The time of sample 250001 was itself rounded down, to 250000.99997
        // samples, and rounding up brings back 250001.
        const auto first = static_cast<int64_t>((time * 48000 + GST_SECOND - 1) / GST_SECOND);
        std::vector<float> pulled;
        for (std::size_t i = 0; i < buffers.size(); ++i) {
            const uint64_t start = static_cast<uint64_t>(first) + i * 1024;
            EXPECT_EQ(buffers[i].offset, start);
            EXPECT_EQ(buffers[i].pts, TimeOf(start, 48000, 1));
            // The length is the difference of two rounded times, so each buffer ends exactly where
            // the next begins. From sample 0 the lengths are 21333333, 21333333 and 21333334 ns,
            // and no error builds up.
            EXPECT_EQ(buffers[i].duration,
                      TimeOf(start + 1024, 48000, 1) - TimeOf(start, 48000, 1));
            pulled.insert(pulled.end(), buffers[i].samples.begin(), buffers[i].samples.end());
        }
        // The expected blocks are counted from the sample the seek landed on, not from multiples
        // of 1024 in the clip.
        EXPECT_EQ(pulled, ModuleBlocks(blits, first, first + 3 * 1024, 1024,
                                       frameworktests::kSurroundOrder));
    }
}

// GStreamer's channel-mask of each layout: the speakers of the file layout
// (mono none; 7.1 with side surrounds, which GStreamer counts at bits 10 and 11).
TEST_F(GStreamerElements, AudioCapsCarryTheChannelMaskOfTheLayout) {
    // A mask of 0 and no mask are different answers: three channels carry the field with the value
    // 0, mono has no such field. A single number could not tell them apart.
    struct MaskCase {
        int channels;
        bool hasMask;
        guint64 mask;
    };
    // 0xc3f is the 5.1 mask 0x3f with bits 10 and 11 added, which are 0x400 and 0x800.
    const MaskCase kCases[] = {
        {1, false, 0}, {2, true, 0x3}, {6, true, 0x3f}, {8, true, 0xc3f}, {3, true, 0},
    };
    for (const MaskCase& c : kCases) {
        SCOPED_TRACE(c.channels);
        Pipeline pipeline("barsandtoneaudiosrc num-buffers=1 channels=" +
                          std::to_string(c.channels) + " ! appsink name=sink sync=false");
        pipeline.PlayFrom(0);
        GstSample* sample = pipeline.Pull();
        ASSERT_NE(sample, nullptr);
        // The structure belongs to the sample's caps, so it is read in full before the sample is
        // released at the end of the loop.
        const GstStructure* caps = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
        int channels = 0;
        EXPECT_TRUE(gst_structure_get_int(caps, "channels", &channels));
        EXPECT_EQ(channels, c.channels);
        // Stays 0 when the field is absent, which is what the mono case expects of it.
        guint64 mask = 0;
        EXPECT_EQ(
            gst_structure_get(caps, "channel-mask", GST_TYPE_BITMASK, &mask, nullptr) != FALSE,
            c.hasMask);
        EXPECT_EQ(mask, c.mask);
        gst_sample_unref(sample);
    }
}

TEST_F(GStreamerElements, VideoTimestampsComeFromTheFrameCounterAndSeeksLandOnAFrame) {
    struct RateCase {
        uint64_t num, den;
        // The time of frame 100 is 3336666666.67 ns, and its timestamp is rounded down to
        // 3336666666. A seek to that very timestamp has to land on frame 100, and one a nanosecond
        // later on frame 101.
        GstClockTime seek;
        uint64_t firstFrame;  // the first frame at or after the seek
    };
    const RateCase kCases[] = {
        {25, 1, 0, 0},
        {25, 1, 2 * GST_SECOND, 50},
        {30000, 1001, 0, 0},
        // 100 frames at 29.97 are 3.336666… s; just past that is frame 101.
        {30000, 1001, 3336666667, 101},
        {30000, 1001, 3336666666, 100},
    };
    for (const RateCase& c : kCases) {
        SCOPED_TRACE(std::to_string(c.num) + "/" + std::to_string(c.den) + " from " +
                     std::to_string(c.seek));
        Pipeline pipeline(
            "barsandtonevideosrc length=10 ! video/x-raw,width=64,height=36,framerate=" +
            std::to_string(c.num) + "/" + std::to_string(c.den) +
            " ! appsink name=sink sync=false");
        pipeline.PlayFrom(c.seek);
        // The clip is long enough for this from each start: ten seconds at 29.97 hold 299 whole
        // frames, and the furthest run ends with frame 140.
        const std::vector<PulledBuffer> buffers = PullBuffers(pipeline, 40);
        ASSERT_EQ(buffers.size(), 40u);
        for (std::size_t i = 0; i < buffers.size(); ++i) {
            const uint64_t frame = c.firstFrame + i;
            EXPECT_EQ(buffers[i].offset, frame);
            EXPECT_EQ(buffers[i].pts, TimeOf(frame, c.num, c.den));
            // A frame at 29.97 lasts 33366666.67 ns, so the lengths vary between 33366666 and
            // 33366667 to keep the frames joined without a gap.
            EXPECT_EQ(buffers[i].duration,
                      TimeOf(frame + 1, c.num, c.den) - TimeOf(frame, c.num, c.den));
        }
    }
}

// Both sources: a seek's stop ends the stream at the first sample or frame
// at or after it, a stop just below a unit's time and one just above it.
TEST_F(GStreamerElements, ASeeksStopEndsTheStreamAtTheUnitOfThatTime) {
    // With 1000 samples a buffer, the stream from 72000 to 73000 is one full buffer. The stop one
    // nanosecond later adds a buffer that holds sample 73000 alone.
    constexpr const char* kAudio =
        "barsandtoneaudiosrc length=4 samplesperbuffer=1000 ! audio/x-raw,rate=48000 ! "
        "appsink name=sink sync=false";
    constexpr const char* kVideo =
        "barsandtonevideosrc length=4 ! video/x-raw,width=64,height=36,framerate=30000/1001 ! "
        "appsink name=sink sync=false";
    struct StopCase {
        const char* pipeline;
        GstClockTime start, stop;
        // The end is exclusive, like a buffer's offsetEnd: an endUnit of 100 means that frame 99
        // is the last one sent.
        uint64_t firstUnit, endUnit;
    };
    const StopCase kCases[] = {
        // Sample 73000 starts at 1520833333.33 ns.
        {kAudio, 1500000000, 1520833333, 72000, 73000},
        {kAudio, 1500000000, 1520833334, 72000, 73001},
        // Frame 60 starts at 2.002 s, frame 100 at 3336666666.67 ns.
        {kVideo, 2 * GST_SECOND, 3336666666, 60, 100},
        {kVideo, 2 * GST_SECOND, 3336666667, 60, 101},
    };
    for (const StopCase& c : kCases) {
        SCOPED_TRACE(std::string(c.pipeline) + " to " + std::to_string(c.stop));
        Pipeline pipeline(c.pipeline);
        pipeline.PlayFrom(c.start, c.stop);
        // More than either clip holds (192 buffers of sound, 119 frames), so the list runs to the
        // end of the stream and its last entry shows where the stop took effect.
        const std::vector<PulledBuffer> buffers = PullBuffers(pipeline, 1000);
        ASSERT_FALSE(buffers.empty());
        EXPECT_EQ(buffers.front().offset, c.firstUnit);
        EXPECT_EQ(buffers.back().offsetEnd, c.endUnit);
    }
}

TEST_F(GStreamerElements, PlayingBackwardsIsRefusedByEitherSource) {
    for (const char* pipeline :
         {"barsandtoneaudiosrc length=4 ! appsink name=sink sync=false",
          "barsandtonevideosrc length=4 ! video/x-raw,width=64,height=36 ! appsink name=sink "
          "sync=false"}) {
        SCOPED_TRACE(pipeline);
        Pipeline backwards(pipeline);
        // Prerolled but not played, so both seeks meet a paused pipeline that is ready for them.
        backwards.Preroll();
        EXPECT_FALSE(backwards.Seek(-1.0, 0, GST_SECOND));
        // The same segment forwards is accepted, so it was the rate that was refused, and the
        // refusal left the pipeline able to seek.
        EXPECT_TRUE(backwards.Seek(1.0, 0, GST_SECOND));
    }
}

TEST_F(GStreamerElements, DurationQueriesAnswerTheLength) {
    struct DurationCase {
        const char* pipeline;
        gint64 duration;
    };
    const DurationCase kCases[] = {
        {"barsandtoneaudiosrc length=12 ! appsink name=sink", 12 * static_cast<gint64>(GST_SECOND)},
        // 44.1 kHz, the clip's own five seconds.
        {"barsandtoneaudiosrc ! audio/x-raw,rate=44100 ! appsink name=sink",
         5 * static_cast<gint64>(GST_SECOND)},
        // 59 whole frames of 29.97 in 2 s: 59 × 1001 / 30000 s.
        {"barsandtonevideosrc length=2 ! video/x-raw,width=64,height=36,framerate=30000/1001 ! "
         "appsink name=sink",
         1968633333},
    };
    for (const DurationCase& c : kCases) {
        SCOPED_TRACE(c.pipeline);
        Pipeline pipeline(c.pipeline);
        // The pipeline is prerolled and its caps are settled before the query. The pictures'
        // answer depends on them, as it counts whole frames at the negotiated rate.
        pipeline.PlayFrom(0);
        // No expected duration is negative, so a query that leaves the variable untouched fails
        // the comparison too.
        gint64 duration = -1;
        EXPECT_TRUE(pipeline.QueryDuration(duration));
        EXPECT_EQ(duration, c.duration);
    }
}

TEST_F(GStreamerElements, StreamsEndAtTheLengthAndNumBuffersStopsEarlier) {
    {
        // Each block closes its pipeline before the next one opens.
        Pipeline pipeline(
            "barsandtonevideosrc length=2 ! video/x-raw,width=64,height=36,framerate=30000/1001 ! "
            "appsink name=sink sync=false");
        pipeline.PlayFrom(0);
        // 2 s at 29.97 hold 59.94 frames: 59 whole ones.
        EXPECT_EQ(PullBuffers(pipeline, 100).size(), 59u);
    }
    {
        Pipeline pipeline(
            "barsandtoneaudiosrc length=1 samplesperbuffer=1000 ! appsink name=sink sync=false");
        pipeline.PlayFrom(0);
        const std::vector<PulledBuffer> buffers = PullBuffers(pipeline, 100);
        // One second at 48000 is exactly 48 buffers of 1000, so there is no short or empty buffer
        // at the end, and the last one starts at sample 47000.
        ASSERT_EQ(buffers.size(), 48u);
        EXPECT_EQ(buffers.back().offset, 47000u);
    }
    {
        Pipeline pipeline("barsandtoneaudiosrc num-buffers=7 ! appsink name=sink sync=false");
        pipeline.PlayFrom(0);
        // The clip's own five seconds would fill the 100 buffers asked for, so a count of 7 can
        // come from num-buffers alone.
        EXPECT_EQ(PullBuffers(pipeline, 100).size(), 7u);
    }
}

// ---------------------------------------------------------------------------
// Live: paced by the clock (two seconds take about two seconds); not live, as
// fast as it goes.

TEST_F(GStreamerElements, LiveSourcesRunAtTheClocksPace) {
    // Measures the whole run of gst-launch, its start and its end included, so the time is
    // somewhat longer than the streaming itself.
    const auto seconds = [this](const char* live) {
        const auto start = std::chrono::steady_clock::now();
        // Both sinks have sync=false and do not wait for the clock, so a run that takes two
        // seconds was held back by the sources. The queues give the sound and the pictures a
        // thread each.
        const Outcome outcome = Launch({"barsandtonesrc", "name=s", "length=2", live, "s.audio",
                                        "!", "queue", "!", "fakesink", "sync=false", "s.video", "!",
                                        "video/x-raw,width=64,height=36,framerate=25/1", "!",
                                        "queue", "!", "fakesink", "sync=false"});
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    const double live = seconds("is-live=true");
    // The lower bound is the real check of the pace. The upper one is wide, since it has to cover
    // the start of the program and catch no more than a stream that hardly moves.
    EXPECT_GE(live, 1.9);
    EXPECT_LT(live, 20.0);
    // Two seconds of material must take less than the bound that the live run has to reach, so the
    // two results cannot overlap.
    EXPECT_LT(seconds("is-live=false"), 1.9);
}

// ---------------------------------------------------------------------------
// The bin into a Matroska file, as the README's pipeline writes it.

TEST_F(GStreamerElements, TheBinWritesAFileThatFfprobeReadsAndVerifyPasses) {
    const fs::path file = mRoot / "leader.mkv";
    // The muxer is named m, which lets the sound branch, written after the file sink, join it
    // through "m.".
    const Outcome launched = frameworktests::RunFrameworkTool(
        "gst-launch-1.0",
        {"-q",
         "-e",
         "barsandtonesrc",
         "name=s",
         "identify=blits",
         "channels=6",
         "length=12",
         "s.video",
         "!",
         "video/x-raw,format=UYVY,width=1280,height=720,framerate=30000/1001",
         "!",
         "queue",
         "!",
         "matroskamux",
         "name=m",
         "!",
         "filesink",
         "location=" + file.string(),
         "s.audio",
         "!",
         "audio/x-raw,format=S24LE",
         "!",
         "queue",
         "!",
         "m."},
        mRoot);
    ASSERT_EQ(launched.exitCode, 0) << launched.err;
    const auto video =
        hosttests::ProbeStream(file, "v:0", "stream=codec_name,width,height,pix_fmt");
    EXPECT_EQ(video.at("codec_name"), "rawvideo");
    EXPECT_EQ(video.at("pix_fmt"), "uyvy422");
    EXPECT_EQ(video.at("width"), "1280");
    // 12 s hold 359.64 frames at 29.97: 359 whole ones.
    const std::string frames = hosttests::ToolOutput(
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames "
        "-of csv=p=0 " +
        hosttests::ShellQuoted(file));
    // The count comes from reading the frames themselves, not from a number in the file's header.
    // Trimming takes off the line end that ffprobe prints.
    EXPECT_EQ(hosttests::Trimmed(frames), "359");
    const auto audio =
        hosttests::ProbeStream(file, "a:0", "stream=codec_name,channels,sample_rate");
    EXPECT_EQ(audio.at("codec_name"), "pcm_s24le");
    EXPECT_EQ(audio.at("channels"), "6");
    // The nominal level that Verify passes for blits is -18, so the file must hold the sequence at
    // that level and not just six channels of sound.
    const Outcome verified = Verify(file, "blits");
    EXPECT_EQ(verified.exitCode, 0) << verified.out << verified.err;
}

// ---------------------------------------------------------------------------
// Errors reach the bus as one line, and the pipeline fails.

TEST_F(GStreamerElements, AModuleThatCannotBeLoadedOrARefusedChoiceFailsThePipeline) {
    struct ErrorCase {
        std::vector<std::string> properties;
        // A part of the error text that tells the user which choice was at fault: the path, the
        // format or the mistyped name.
        const char* message;
    };
    // Three stages of failure: a module that is not there, a known format that the two-channel
    // layout does not offer, and a name that is no format.
    const ErrorCase kCases[] = {
        {{"module=/nonexistent/BarsAndTone.so"}, "/nonexistent/BarsAndTone.so"},
        {{"identify=blits", "channels=2"}, "BLITS"},
        {{"identify=no-such-sequence"}, "no-such-sequence"},
    };
    for (const ErrorCase& c : kCases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> pipeline = {"barsandtoneaudiosrc"};
        pipeline.insert(pipeline.end(), c.properties.begin(), c.properties.end());
        pipeline.insert(pipeline.end(), {"!", "fakesink"});
        const Outcome outcome = Launch(pipeline);
        EXPECT_NE(outcome.exitCode, 0);
        // Searches both outputs together, so the test does not depend on which of them gst-launch
        // writes its errors to.
        EXPECT_NE((outcome.out + outcome.err).find(c.message), std::string::npos)
            << outcome.out << outcome.err;
    }
}

// 1280x720 is an HD raster, whose colorimetry is bt709. Caps that ask for bt601 must fail the
// pipeline and not relabel the picture.
TEST_F(GStreamerElements, CapsAskingAnotherColorimetryThanTheRastersAreRefused) {
    const Outcome outcome =
        Launch({"barsandtonevideosrc", "num-buffers=1", "!",
                "video/x-raw,width=1280,height=720,colorimetry=bt601", "!", "fakesink"});
    EXPECT_NE(outcome.exitCode, 0);
    // The output has to name the colorimetry of the raster, so the user can see what to ask for
    // instead.
    EXPECT_NE((outcome.out + outcome.err).find("bt709"), std::string::npos)
        << outcome.out << outcome.err;
}

}  // namespace
