// The MLT producer through melt and MLT's C API: files that melt writes read
// back with ffprobe, ffmpeg and `barsandtone verify`; frames fetched in any
// order compared with the module's pictures and samples.

#include <framework/mlt.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "FrameworkSupport/FrameworkTools.h"
#include "FrameworkSupport/ModuleOutput.h"
#include "OutsideTools.h"
#include "ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using frameworktests::Settings;
using hosttests::Outcome;

// The rate is an exact fraction, so 29.97 is 30000/1001 and sample positions can be worked out
// without rounding the rate first. The name is only for test traces and printed cases.
struct Rate {
    const char* name;
    int num, den;
};
constexpr Rate kRate25{"25", 25, 1};
constexpr Rate kRate2997{"29.97", 30000, 1001};

// The tests reach MLT in two ways. melt runs as a process of its own and finds its modules through
// the environment, while the C API tests use the factory opened in this process. Each test also
// gets an empty folder, mRoot.
class MltProducer : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        // melt reads the build's module folder: Debian's modules and the plug-in.
        setenv("MLT_REPOSITORY", MLT_MODULE_FOLDER, 1);
        // The C API needs the plug-in alone, in a folder of its own.
        sPluginAlone =
            fs::path(testing::TempDir()) / ("barsandtone-mlt-" + std::to_string(getpid()));
        fs::create_directories(sPluginAlone);
        const fs::path plugin = fs::path(MLT_MODULE_FOLDER) / "libmltbarsandtone.so";
        // create_symlink throws if the link is already there. MeltFile inherits this setup and
        // uses the same path again in the same process, so it depends on TearDownTestSuite having
        // removed the folder.
        fs::create_symlink(plugin, sPluginAlone / plugin.filename());
        // A failed start shows only as a null pointer here; SetUp turns it into a failure of each
        // test.
        sRepository = mlt_factory_init(sPluginAlone.c_str());
    }
    static void TearDownTestSuite() {
        // The factory is closed while the folder it was opened on still exists; only then is the
        // folder removed.
        mlt_factory_close();
        fs::remove_all(sPluginAlone);
    }

    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test's body, so no test goes on to
        // use a factory that did not start.
        ASSERT_NE(sRepository, nullptr);
        fs::remove_all(mRoot);
        fs::create_directories(mRoot);
    }
    void TearDown() override { fs::remove_all(mRoot); }

    // A profile file of a small HD raster (the HD bars, BT.709) at `rate`.
    fs::path Profile(const Rate& rate) const {
        // Only the numerator is in the name, which keeps the two rates apart as profile-25 and
        // profile-30000. Rates that share a numerator would write to the same file.
        const fs::path file = mRoot / (std::string("profile-") + std::to_string(rate.num));
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before melt is given its path.
        std::ofstream(file) << "description=test\nframe_rate_num=" << rate.num
                            << "\nframe_rate_den=" << rate.den
                            << "\nwidth=320\nheight=180\nprogressive=1\nsample_aspect_num=1\n"
                               "sample_aspect_den=1\ndisplay_aspect_num=16\n"
                               "display_aspect_den=9\ncolorspace=709\n";
        return file;
    }

    Outcome Melt(const std::vector<std::string>& arguments) const {
        return frameworktests::RunFrameworkTool("melt", arguments, mRoot);
    }

    static inline fs::path sPluginAlone;
    static inline mlt_repository sRepository = nullptr;
    // Worked out when the fixture is built, at which time GoogleTest already knows the running
    // test. A parameterised test has slashes in its name, which ScratchFolder turns into dashes so
    // that this stays a single folder.
    fs::path mRoot = hosttests::ScratchFolder();
};

// ---------------------------------------------------------------------------

TEST_F(MltProducer, QueryPrintsItsMetadata) {
    const Outcome outcome = Melt({"-query", "producer=barsandtone"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("identifier: barsandtone"), std::string::npos) << outcome.out;
    // These checks do not stop the test, so one run names every parameter that is absent from the
    // metadata.
    for (const char* parameter :
         {"module", "frequency", "level", "identify", "channels", "length"}) {
        EXPECT_NE(outcome.out.find(std::string("identifier: ") + parameter), std::string::npos)
            << parameter;
    }
}

// ---------------------------------------------------------------------------
// melt writes a file: verify passes it with every channel in place, its sound
// is the module's asked for frame by frame (MLT's sample counts, 1602 and 1601
// at 29.97), its pictures the host's picture of the module's frame.

struct MeltCase {
    // One clip described twice: `properties` is what melt is told, `settings` what the module is
    // asked directly. The two must mean the same signal, or the comparison of samples fails.
    const char* name;
    std::vector<std::string> properties;
    Rate rate;
    int frames;
    ToneSettings settings;
    // Gives the order of the channels in the file, and its size is also the channel count that
    // melt is asked for and ffprobe must report.
    std::vector<int> fileOrder;
    // The name handed to `verify --expect`.
    const char* sequence;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MeltCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const MeltCase& c, std::ostream* out) {
    *out << c.name << " at " << c.rate.name;
}

class MeltFile : public MltProducer, public testing::WithParamInterface<MeltCase> {};

TEST_P(MeltFile, VerifyPassesItAndItIsTheModulesSoundAndPictures) {
    const MeltCase& c = GetParam();
    const fs::path file = mRoot / "melt.mkv";
    const auto channels = std::to_string(c.fileOrder.size());
    std::vector<std::string> arguments = {"barsandtone:", "length=" + std::to_string(c.frames)};
    // melt applies name=value arguments to the service named last, so the clip's properties have
    // to come before -consumer. A `frequency=440` here is the tone, while `frequency=48000`
    // further on is the consumer's sample rate.
    arguments.insert(arguments.end(), c.properties.begin(), c.properties.end());
    // FFV1 and PCM are lossless, so what is decoded later can be compared with the module's own
    // output code by code.
    arguments.insert(
        arguments.end(),
        {"-profile", Profile(c.rate).string(), "-consumer", "avformat:" + file.string(),
         "vcodec=ffv1", "pix_fmt=yuv422p10le", "acodec=pcm_s24le", "channels=" + channels,
         "frequency=48000", "mlt_audio_format=s32le", "mlt_image_format=yuv422p16"});
    const Outcome melted = Melt(arguments);
    // Everything below reads the file, so the test stops here if melt did not write it.
    ASSERT_EQ(melted.exitCode, 0) << melted.err;

    const auto audio =
        hosttests::ProbeStream(file, "a:0", "stream=codec_name,channels,sample_rate");
    // `at` throws if ffprobe reported no such entry, for instance when the file has no audio
    // stream, and GoogleTest counts the exception as a failure.
    EXPECT_EQ(audio.at("codec_name"), "pcm_s24le");
    EXPECT_EQ(audio.at("channels"), channels);
    const Outcome verified = hosttests::RunProgram(
        BARSANDTONE_PROGRAM, {"verify", "--expect", c.sequence, file.string()}, mRoot);
    EXPECT_EQ(verified.exitCode, 0) << verified.out << verified.err;

    std::vector<int32_t> expected;
    for (int frame = 0; frame < c.frames; ++frame) {
        // A frame's samples run from the count before it to the count before the next, so
        // neighbouring frames meet without gap or overlap. At 25 fps frame 2 is samples 3840 to
        // 5760; at 29.97 the length changes from frame to frame.
        const int64_t start = frameworktests::SamplesBefore(frame, 48000, c.rate.num, c.rate.den);
        const int64_t end = frameworktests::SamplesBefore(frame + 1, 48000, c.rate.num, c.rate.den);
        const std::vector<int32_t> codes = frameworktests::Codes24(frameworktests::ModuleRequest(
            c.settings, start, static_cast<uint32_t>(end - start), c.fileOrder));
        expected.insert(expected.end(), codes.begin(), codes.end());
    }
    // ffmpeg hands a 24-bit sample back in the upper bits of a 32-bit word, so the expected codes
    // have to be on that same scale.
    const std::vector<int32_t> decoded =
        frameworktests::WordsOf<int32_t>(hosttests::DecodedAudio(file));
    // The sizes must agree first, because std::mismatch below is given no end for `expected` and
    // would read past it if the file held more.
    ASSERT_EQ(decoded.size(), expected.size());
    // The words are interleaved, so the index in the message gives both sample and channel: with
    // six channels, word 13 is sample 2, channel 1, counting from 0.
    const auto mismatch = std::mismatch(decoded.begin(), decoded.end(), expected.begin());
    EXPECT_EQ(mismatch.first, decoded.end())
        << "first difference at word " << (mismatch.first - decoded.begin());

    // One expected picture serves for all frames, as the bars do not move. It holds 320 × 180 × 2
    // = 115200 words: Y, then Cb and Cr at half width.
    const std::vector<uint16_t> picture = frameworktests::ModulePicture(
        320, 180, PixelFormatYCbCr32f, barsandtone::YCbCrMatrix::kBt709);
    const std::vector<uint16_t> pictures =
        frameworktests::WordsOf<uint16_t>(hosttests::DecodedVideo(file));
    ASSERT_EQ(pictures.size(), static_cast<std::size_t>(c.frames) * picture.size());
    // Frames are compared at intervals of 37; in the clip of 75 frames these are 0, 37 and 74. The
    // size check above keeps the pointer inside the decoded data.
    for (int frame = 0; frame < c.frames; frame += 37) {
        // One code of difference is allowed, since the consumer takes 16-bit images and writes a
        // 10-bit file.
        EXPECT_LE(frameworktests::LargestDifference(pictures.data() + frame * picture.size(),
                                                    picture.data(), picture.size()),
                  1)
            << "frame " << frame;
    }
}

// The two BLITS cases spell the same choice differently, as "BLITS (5.1)" with "6" and as "blits"
// with "5.1", so both spellings are covered. The stereo cases set no channels and rely on the
// default being two.
INSTANTIATE_TEST_SUITE_P(
    Clips, MeltFile,
    testing::Values(MeltCase{"BLITS",
                             {"identify=BLITS (5.1)", "channels=6"},
                             kRate25,
                             300,
                             Settings(6, kModeIdentifyChannels, kBlits, 1000.0f),
                             frameworktests::kSurroundOrder,
                             "blits"},
                    MeltCase{"BLITS",
                             {"identify=blits", "channels=5.1"},
                             kRate2997,
                             360,
                             Settings(6, kModeIdentifyChannels, kBlits, 1000.0f),
                             frameworktests::kSurroundOrder,
                             "blits"},
                    MeltCase{"EBU stereo",
                             {"identify=ebu-stereo-400"},
                             kRate2997,
                             240,
                             Settings(2, kModeIdentifyChannels, kEbuStereo400, 1000.0f),
                             frameworktests::kStereoOrder,
                             "ebu-stereo-400"},
                    MeltCase{"steady tone",
                             {"frequency=440", "level=-18"},
                             kRate25,
                             75,
                             [] {
                                 // Settings takes no level, so the amplitude is set afterwards:
                                 // -18 dB is 10^(-18/20), about 0.126 of full scale.
                                 ToneSettings s = Settings(2, kModeSteadyTone, 0, 440.0f);
                                 s.amplitude = std::pow(10.0f, -18.0f / 20.0f);
                                 return s;
                             }(),
                             frameworktests::kStereoOrder,
                             "steady-tone"}));

// ---------------------------------------------------------------------------
// Random access through the C API: frames asked backwards, twice and out of
// order give the module's pictures and exactly the samples of their positions.

class Producer {
  public:
    // The properties are set after the producer has been made, so they count only if it reads them
    // later, when frames are fetched. If the factory gives no producer the constructor just
    // returns, and a test must check Get() before asking for frames.
    Producer(const Rate& rate, const std::vector<std::pair<const char*, const char*>>& properties) {
        mProfile = mlt_profile_init(nullptr);
        mProfile->frame_rate_num = rate.num;
        mProfile->frame_rate_den = rate.den;
        mProfile->width = 64;
        mProfile->height = 36;
        mProducer = mlt_factory_producer(mProfile, "barsandtone", nullptr);
        if (mProducer == nullptr) return;
        for (const auto& [name, value] : properties) {
            mlt_properties_set(MLT_PRODUCER_PROPERTIES(mProducer), name, value);
        }
    }
    // The producer was made with a pointer to the profile, so it is closed first.
    ~Producer() {
        if (mProducer != nullptr) mlt_producer_close(mProducer);
        mlt_profile_close(mProfile);
    }
    // The pointer is lent: it is valid as long as this object, which closes it.
    mlt_producer Get() const { return mProducer; }

    // The frame at `position`, as a consumer fetches it.
    mlt_frame FrameAt(int position) const {
        // Seeking sets the position of the next frame, so the two calls belong together. The
        // caller owns the frame and must close it with mlt_frame_close; image and sound pointers
        // taken from it are not to be used after that.
        mlt_producer_seek(mProducer, position);
        mlt_frame frame = nullptr;
        mlt_service_get_frame(MLT_PRODUCER_SERVICE(mProducer), &frame, 0);
        return frame;
    }

  private:
    mlt_profile mProfile = nullptr;
    mlt_producer mProducer = nullptr;
};

// Holds copies, so it stays valid after the MLT frame is closed.
struct FetchedFrame {
    std::vector<uint16_t> picture;  // yuv422p16
    std::vector<float> sound;       // planar, file order
    int channels = 0;
};

// Asks one frame for both picture and sound. Format, size, rate, channels and count are passed by
// address, because MLT writes back what it really delivered.
FetchedFrame Fetch(const Producer& producer, int position, int samples) {
    mlt_frame frame = producer.FrameAt(position);
    FetchedFrame fetched;
    EXPECT_EQ(mlt_frame_get_position(frame), position);
    mlt_image_format format = mlt_image_yuv422p16;
    int width = 64;
    int height = 36;
    uint8_t* image = nullptr;
    EXPECT_EQ(mlt_frame_get_image(frame, &image, &format, &width, &height, 0), 0);
    EXPECT_EQ(format, mlt_image_yuv422p16);
    // Without an image the picture stays empty, so the caller's comparison fails instead of a null
    // pointer being read.
    if (image != nullptr) {
        const auto* words = reinterpret_cast<const uint16_t*>(image);
        // 4:2:2 takes two words per pixel, one of luma and half of each colour difference: 64 × 36
        // × 2 = 4608 words.
        fetched.picture.assign(words, words + width * height * 2);
    }
    mlt_audio_format audioFormat = mlt_audio_float;
    int frequency = 48000;
    // Only a request: a clip of six channels must answer with 6, which the caller checks. The copy
    // below uses the number returned.
    int channels = 2;
    int count = samples;
    void* sound = nullptr;
    EXPECT_EQ(mlt_frame_get_audio(frame, &sound, &audioFormat, &frequency, &channels, &count), 0);
    EXPECT_EQ(count, samples);
    fetched.channels = channels;
    if (sound != nullptr) {
        const auto* floats = static_cast<const float*>(sound);
        fetched.sound.assign(floats, floats + count * channels);
    }
    mlt_frame_close(frame);
    return fetched;
}

// The module's samples of one frame position, planar in file order.
std::vector<float> ModuleFrameSound(const ToneSettings& settings, const Rate& rate, int position,
                                    const std::vector<int>& fileOrder) {
    const int64_t start = frameworktests::SamplesBefore(position, 48000, rate.num, rate.den);
    const int64_t end = frameworktests::SamplesBefore(position + 1, 48000, rate.num, rate.den);
    const auto count = static_cast<std::size_t>(end - start);
    const std::vector<float> interleaved =
        frameworktests::ModuleRequest(settings, start, static_cast<uint32_t>(count), fileOrder);
    std::vector<float> planar(interleaved.size());
    for (std::size_t s = 0; s < count; ++s) {
        for (std::size_t c = 0; c < fileOrder.size(); ++c) {
            // Moves from sample-major to channel-major order. With 1920 samples and six channels,
            // sample 2 of channel 1 goes from index 13 to index 1922.
            planar[c * count + s] = interleaved[s * fileOrder.size() + c];
        }
    }
    return planar;
}

TEST_F(MltProducer, FramesInAnyOrderGiveTheModulesPicturesAndTheSamplesOfTheirPositions) {
    const ToneSettings blits = Settings(6, kModeIdentifyChannels, kBlits, 1000.0f);
    std::vector<uint16_t> picture = frameworktests::ModulePicture(64, 36, PixelFormatYCbCr32f,
                                                                  barsandtone::YCbCrMatrix::kBt709);
    // MLT's 16-bit format carries the 10-bit code in its upper bits, so 940 becomes 60160.
    for (uint16_t& code : picture) code = static_cast<uint16_t>(code << 6);
    for (const Rate& rate : {kRate25, kRate2997}) {
        SCOPED_TRACE(rate.name);
        // A single producer serves the whole run of positions, so anything it carried over from
        // one fetch to the next would show as a wrong sample.
        const Producer producer(
            rate, {{"identify", "BLITS (5.1)"}, {"channels", "6"}, {"length", "400"}});
        ASSERT_NE(producer.Get(), nullptr);
        // Backwards, the same frame twice in a row, then jumping about.
        for (const int position : {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 250, 250, 3, 399, 17, 16}) {
            SCOPED_TRACE(position);
            const int64_t start =
                frameworktests::SamplesBefore(position, 48000, rate.num, rate.den);
            const auto samples = static_cast<int>(
                frameworktests::SamplesBefore(position + 1, 48000, rate.num, rate.den) - start);
            // Positions go up to 399, the last frame of the 400. The sound is compared as exact
            // floats, so a start that is off by one sample fails.
            const FetchedFrame fetched = Fetch(producer, position, samples);
            EXPECT_EQ(fetched.channels, 6);
            EXPECT_EQ(fetched.picture, picture);
            EXPECT_EQ(fetched.sound,
                      ModuleFrameSound(blits, rate, position, frameworktests::kSurroundOrder));
        }
    }
}

TEST_F(MltProducer, AtTwentyNineNinetySevenFramesCarryMltsSampleCounts) {
    // 48000 × 1001 / 30000 = 1601.6: the spans run 1602, 1601, 1602, 1601, 1602.
    const Producer producer(kRate2997, {});
    ASSERT_NE(producer.Get(), nullptr);
    // Five frames make exactly 8008 samples, so the pattern begins again at position 5 with 1602.
    // The count therefore depends on the position, not on the rate alone.
    const int kCounts[] = {1602, 1601, 1602, 1601, 1602, 1602, 1601};
    for (int position = 0; position < 7; ++position) {
        EXPECT_EQ(mlt_audio_calculate_frame_samples(30000.0f / 1001.0f, 48000, position),
                  kCounts[position]);
    }
}

struct ImageFormatCase {
    mlt_image_format asked;
    mlt_image_format given;  // what the producer hands back
    int bytesPerPixel;
};

TEST_F(MltProducer, ImagesComeInTheFormatAskedOrTheNearestFourTwoTwo) {
    const Producer producer(kRate25, {});
    ASSERT_NE(producer.Get(), nullptr);
    const std::vector<uint16_t> picture = frameworktests::ModulePicture(
        64, 36, PixelFormatYCbCr32f, barsandtone::YCbCrMatrix::kBt709);
    // The order matters: the RGB case must come before RGBA, which is checked against the bytes
    // kept from it.
    const ImageFormatCase kCases[] = {
        {mlt_image_yuv422, mlt_image_yuv422, 2},
        {mlt_image_yuv420p, mlt_image_yuv422, 2},
        {mlt_image_rgb, mlt_image_rgb, 3},
        {mlt_image_rgba, mlt_image_rgba, 4},
    };
    std::vector<uint8_t> rgb;
    for (const ImageFormatCase& c : kCases) {
        SCOPED_TRACE(c.asked);
        mlt_frame frame = producer.FrameAt(0);
        mlt_image_format format = c.asked;
        int width = 64;
        int height = 36;
        uint8_t* image = nullptr;
        ASSERT_EQ(mlt_frame_get_image(frame, &image, &format, &width, &height, 0), 0);
        EXPECT_EQ(format, c.given);
        // Copied before the frame is closed, since the image belongs to the frame.
        const std::vector<uint8_t> bytes(image, image + width * height * c.bytesPerPixel);
        mlt_frame_close(frame);
        if (c.given == mlt_image_yuv422) {
            // Y0 Cb Y1 Cr: the 10-bit codes rounded to 8 bits.
            const std::size_t pixels = 64 * 36;
            // Two pixels share one Cb and one Cr, so the loop steps by pairs: for i = 2, bytes 4
            // to 7 are Y2, Cb1, Y3, Cr1. In the planar picture Cb starts at 2304 and Cr at 3456.
            for (std::size_t i = 0; i < pixels; i += 2) {
                // Adding 2 before dropping two bits rounds to the nearest: 502 gives 126, 501
                // gives 125.
                ASSERT_EQ(bytes[2 * i], (picture[i] + 2) >> 2) << i;
                ASSERT_EQ(bytes[2 * i + 1], (picture[pixels + i / 2] + 2) >> 2) << i;
                ASSERT_EQ(bytes[2 * i + 2], (picture[i + 1] + 2) >> 2) << i;
                ASSERT_EQ(bytes[2 * i + 3], (picture[pixels + pixels / 2 + i / 2] + 2) >> 2) << i;
            }
        } else if (c.given == mlt_image_rgb) {
            rgb = bytes;
        } else {
            // Fails if no RGB picture was kept earlier, and keeps the indexing below within it.
            ASSERT_EQ(rgb.size(), 64u * 36 * 3);
            for (std::size_t i = 0; i < 64 * 36; ++i) {
                ASSERT_EQ(bytes[4 * i], rgb[3 * i]);
                ASSERT_EQ(bytes[4 * i + 1], rgb[3 * i + 1]);
                ASSERT_EQ(bytes[4 * i + 2], rgb[3 * i + 2]);
                // Alpha must be fully opaque.
                ASSERT_EQ(bytes[4 * i + 3], 255);
            }
        }
    }
}

// A preview of another size keeps the project's bars: an HD profile asked
// for 720x576 gets the HD bars at that size, not the SD ones; and the sizes
// asked in turn each get their own picture.
TEST_F(MltProducer, APreviewOfAnotherSizeKeepsTheBarsOfTheProjectsRaster) {
    const Producer producer(kRate25, {});
    ASSERT_NE(producer.Get(), nullptr);
    // Each size comes up twice, alternating, so a picture kept from the previous size and handed
    // out again would be noticed.
    for (const auto& [width, height] : {std::pair{64, 36}, {720, 576}, {64, 36}, {720, 576}}) {
        SCOPED_TRACE(width);
        mlt_frame frame = producer.FrameAt(0);
        mlt_image_format format = mlt_image_yuv422p16;
        // MLT may write the delivered size back, and the loop's bindings are const, so the request
        // needs variables of its own.
        int asked[2] = {width, height};
        uint8_t* image = nullptr;
        ASSERT_EQ(mlt_frame_get_image(frame, &image, &format, &asked[0], &asked[1], 0), 0);
        ASSERT_EQ(format, mlt_image_yuv422p16);
        const auto* words = reinterpret_cast<const uint16_t*>(image);
        std::vector<uint16_t> codes(words, words + width * height * 2);
        mlt_frame_close(frame);
        // Undoes the shift into the upper bits, back to the 10-bit codes that ModulePicture gives.
        for (uint16_t& code : codes) code = static_cast<uint16_t>(code >> 6);
        EXPECT_EQ(codes, frameworktests::ModulePicture(width, height, PixelFormatYCbCr32f,
                                                       barsandtone::YCbCrMatrix::kBt709));
    }
}

// `interleaved` tells how the samples lie in memory and `bits` how each is coded; 24-bit codes lie
// in 32-bit words.
struct AudioFormatCase {
    mlt_audio_format format;
    bool interleaved;
    int bits;  // 0: float
};

TEST_F(MltProducer, SoundComesInTheFormatAsked) {
    const ToneSettings settings = Settings(2, kModeSteadyTone, 0, 997.0f);
    const Producer producer(kRate25, {{"frequency", "997"}});
    ASSERT_NE(producer.Get(), nullptr);
    // Frame 3 at 25 fps starts at sample 3 × 1920 = 5760, the same position that FrameAt(3) asks
    // for.
    const std::vector<float> expected =
        frameworktests::ModuleRequest(settings, 1920 * 3, 1920, frameworktests::kStereoOrder);
    const AudioFormatCase kCases[] = {
        {mlt_audio_f32le, true, 0},
        {mlt_audio_s32le, true, 24},
        {mlt_audio_s32, false, 24},
        {mlt_audio_s16, true, 16},
    };
    for (const AudioFormatCase& c : kCases) {
        SCOPED_TRACE(c.format);
        mlt_frame frame = producer.FrameAt(3);
        mlt_audio_format format = c.format;
        int frequency = 48000;
        int channels = 2;
        int samples = 1920;
        void* sound = nullptr;
        ASSERT_EQ(mlt_frame_get_audio(frame, &sound, &format, &frequency, &channels, &samples), 0);
        ASSERT_EQ(format, c.format);
        for (int s = 0; s < samples; ++s) {
            for (int channel = 0; channel < 2; ++channel) {
                const float sample = expected[static_cast<std::size_t>(s * 2 + channel)];
                // Sample 5 of channel 1 is at index 11 when interleaved and at 1920 + 5 = 1925
                // when planar.
                const int at = c.interleaved ? s * 2 + channel : channel * samples + s;
                if (c.bits == 0) {
                    ASSERT_EQ(static_cast<const float*>(sound)[at], sample);
                } else if (c.bits == 24) {
                    ASSERT_EQ(static_cast<const int32_t*>(sound)[at],
                              frameworktests::Code24(sample));
                } else {
                    // Full scale is 32768, one more than a 16-bit sample can hold, so a sample of
                    // 1.0 is held at 32767; 0.5 gives 16384.
                    const double scaled =
                        std::clamp(static_cast<double>(sample) * 32768.0, -32768.0, 32767.0);
                    ASSERT_EQ(static_cast<const int16_t*>(sound)[at], std::lrint(scaled));
                }
            }
        }
        mlt_frame_close(frame);
    }
}

// ---------------------------------------------------------------------------

TEST_F(MltProducer, AModuleThatCannotBeLoadedIsRefusedWithItsReason) {
    // The text after the colon is the path of the module to load. The reason is looked for in
    // melt's error output, and the exit code is not part of the check.
    const Outcome outcome = Melt({"barsandtone:/nonexistent/BarsAndTone.so", "-consumer", "null"});
    EXPECT_NE(outcome.err.find("/nonexistent/BarsAndTone.so"), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("Failed to load"), std::string::npos) << outcome.err;
}

// A global, because MLT's log callback has no argument in which a test could pass its own string.
std::string gLogged;  // what the producer logged, while a test collects it

void CollectLog(void* /*service*/, int level, const char* format, va_list arguments) {
    // In MLT a higher level is less severe, so this keeps errors and anything worse and drops
    // warnings and chatter.
    if (level > MLT_LOG_ERROR) return;
    char line[4096];
    // vsnprintf cuts a longer message to 4095 characters and still ends it with a null, so the
    // append below stays in the buffer.
    std::vsnprintf(line, sizeof line, format, arguments);
    gLogged += line;
}

TEST_F(MltProducer, ARefusedChoiceGivesNoBarsAndSaysWhyOnce) {
    const std::vector<uint16_t> bars = frameworktests::ModulePicture(
        64, 36, PixelFormatYCbCr32f, barsandtone::YCbCrMatrix::kBt709);
    // Gives the picture as 10-bit codes, or an empty vector if the image is missing or in another
    // format. The result of the call is ignored on purpose, since a refused choice may end in
    // either way, and both differ from the bars.
    const auto picture = [](const Producer& producer) {
        mlt_frame frame = producer.FrameAt(0);
        mlt_image_format format = mlt_image_yuv422p16;
        int width = 64;
        int height = 36;
        uint8_t* image = nullptr;
        mlt_frame_get_image(frame, &image, &format, &width, &height, 0);
        std::vector<uint16_t> words;
        if (format == mlt_image_yuv422p16 && image != nullptr) {
            const auto* first = reinterpret_cast<const uint16_t*>(image);
            for (const uint16_t* w = first; w < first + width * height * 2; ++w) {
                words.push_back(static_cast<uint16_t>(*w >> 6));
            }
        }
        mlt_frame_close(frame);
        return words;
    };
    const Producer producer(kRate25, {{"identify", "blits"}});  // stereo: not offered
    ASSERT_NE(producer.Get(), nullptr);
    gLogged.clear();
    mlt_log_set_callback(CollectLog);
    // Two fetches are needed: both must be refused, but the reason may be logged only for the
    // first.
    EXPECT_NE(picture(producer), bars);
    EXPECT_NE(picture(producer), bars);
    mlt_log_set_callback(nullptr);
    const std::size_t first = gLogged.find("BLITS (5.1)");
    EXPECT_NE(first, std::string::npos) << gLogged;
    // The search goes on just past the first mention, so a second one anywhere in the log fails
    // the test.
    EXPECT_EQ(gLogged.find("BLITS (5.1)", first + 1), std::string::npos) << gLogged;
    // Set right, the clip is made.
    mlt_properties_set(MLT_PRODUCER_PROPERTIES(producer.Get()), "channels", "6");
    // The same producer is used again, so a refusal must not be final: the changed property has to
    // be noticed at the next fetch.
    EXPECT_EQ(picture(producer), bars);
}

}  // namespace
