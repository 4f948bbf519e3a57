// The host's own pieces alone: the WAV channel order, the colour conversion,
// the frame's line order, the waveform lanes and the staged output files.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Base/ChannelLayout.h"
#include "Base/HostErrors.h"
#include "HostRecords.h"
#include "Media/FrameToRgb.h"
#include "Media/PcmSamples.h"
#include "Media/StagedOutputs.h"
#include "Media/WaveformPicture.h"
#include "Media/YCbCrToRgb.h"
#include "ScratchFolder.h"

namespace {

using namespace barsandtone;
using namespace barsandtone::media;
namespace fs = std::filesystem;

TEST(ChannelLayout, FivePointOneIsReorderedIntoFileOrder) {
    const ChannelLayout layout = LayoutForCount(6);
    EXPECT_EQ(layout.speakerMask, 0x3Fu);
    // File order L R C LFE Ls Rs from the module's L R Ls Rs C LFE.
    EXPECT_EQ(layout.moduleChannelAt, (std::vector<int>{0, 1, 4, 5, 2, 3}));
}

struct SpeakerLayout {
    int32_t channels;
    uint32_t mask;
    std::vector<int> moduleChannelAt;
};

TEST(ChannelLayout, EachCountHasItsMaskAndOtherCountsNone) {
    const SpeakerLayout kLayouts[] = {
        {1, 0x4, {0}},
        {2, 0x3, {0, 1}},
        {3, 0x0, {0, 1, 2}},
        {4, 0x0, {0, 1, 2, 3}},
        {6, 0x3F, {0, 1, 4, 5, 2, 3}},
        {8, 0x63F, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const SpeakerLayout& expected : kLayouts) {
        const ChannelLayout layout = LayoutForCount(expected.channels);
        EXPECT_EQ(layout.speakerMask, expected.mask) << expected.channels;
        EXPECT_EQ(layout.moduleChannelAt, expected.moduleChannelAt) << expected.channels;
        // A mask names at most one speaker a channel.
        EXPECT_LE(SpeakerCount(layout.speakerMask), expected.channels);
    }
    EXPECT_EQ(LayoutForCount(32).speakerMask, 0u);
}

TEST(ChannelLayout, ChannelNamesFollowTheMaskThenNumbers) {
    using Names = std::vector<std::string>;
    EXPECT_EQ(ChannelNames(LayoutForCount(6)), (Names{"L", "R", "C", "LFE", "Ls", "Rs"}));
    EXPECT_EQ(ChannelNames(LayoutForCount(2)), (Names{"L", "R"}));
    EXPECT_EQ(ChannelNames(LayoutForCount(8)),
              (Names{"L", "R", "C", "LFE", "Ls", "Rs", "Lss", "Rss"}));
    EXPECT_EQ(ChannelNames(LayoutForCount(3)), (Names{"1", "2", "3"}));
    // A chosen mask of fewer speakers than channels: the rest are numbered.
    ChannelLayout layout = LayoutForCount(4);
    layout.speakerMask = 0x204;
    EXPECT_EQ(ChannelNames(layout), (Names{"C", "Lss", "3", "4"}));
}

struct BarColour {
    uint8_t y, cb, cr;
    uint8_t r, g, b;
};

// The 75% bars come out at 191 (75% of 255) in their primaries and 0 elsewhere,
// within a code of the rounding of the 8-bit YCbCr codes.
// clang-format off
constexpr BarColour kBars[] = {
    {180, 128, 128, 191, 191, 191}, // 75% white
    {161,  44, 142, 191, 191,   0}, // 75% yellow
    {131, 156,  44,   0, 191, 191}, // 75% cyan
    {112,  72,  58,   0, 191,   0}, // 75% green
    { 84, 184, 198, 191,   0, 191}, // 75% magenta
    { 65, 100, 212, 191,   0,   0}, // 75% red
    { 35, 212, 114,   0,   0, 191}, // 75% blue
    { 16, 128, 128,   0,   0,   0}, // black
    {235, 128, 128, 255, 255, 255}, // 100% white
};
// clang-format on

TEST(YCbCrToRgb, VideoRangeBarsGiveTheirRgbColours) {
    for (const BarColour& bar : kBars) {
        const Rgb8 rgb = RgbFromVideoYCbCr8(bar.y, bar.cb, bar.cr);
        EXPECT_NEAR(rgb.r, bar.r, 2) << int(bar.y);
        EXPECT_NEAR(rgb.g, bar.g, 2) << int(bar.y);
        EXPECT_NEAR(rgb.b, bar.b, 2) << int(bar.y);
    }
}

TEST(YCbCrToRgb, NormalisedAnchorsAndClipping) {
    EXPECT_EQ(RgbFromYCbCr(0.0, 0.0, 0.0), (Rgb8{0, 0, 0}));
    EXPECT_EQ(RgbFromYCbCr(1.0, 0.0, 0.0), (Rgb8{255, 255, 255}));
    EXPECT_EQ(RgbFromYCbCr(0.5, 0.0, 0.0), (Rgb8{128, 128, 128}));
    EXPECT_EQ(RgbFromYCbCr(-0.1, 0.0, 0.0), (Rgb8{0, 0, 0}));
    EXPECT_EQ(RgbFromYCbCr(1.2, 0.0, 0.0), (Rgb8{255, 255, 255}));
    // Below-black and super-white codes clip rather than wrap.
    EXPECT_EQ(RgbFromVideoYCbCr8(7, 128, 128), (Rgb8{0, 0, 0}));
    EXPECT_EQ(RgbFromVideoYCbCr8(254, 128, 128), (Rgb8{255, 255, 255}));
}

// A 3 x 2 frame whose lines are padded, bottom line first in memory.
TEST(FrameToRgb, BottomUpLinesComeOutTopFirstInBothFormats) {
    constexpr int64_t kRowBytes8 = 3 * 4 + 4;
    std::array<uint8_t, kRowBytes8 * 2> bytes8{};
    // Memory line 0 (the picture's bottom) black, line 1 (the top) white.
    for (int x = 0; x < 3; ++x) {
        std::memcpy(&bytes8[x * 4], "\x80\x80\x10\xFF", 4);
        std::memcpy(&bytes8[kRowBytes8 + x * 4], "\x80\x80\xEB\xFF", 4);
    }
    const RgbImage image8 = RgbFromFrame(
        {reinterpret_cast<const std::byte*>(bytes8.data()), kRowBytes8, 3, 2, PixelFormatYCbCr8});
    EXPECT_EQ(image8.At(2, 0), (Rgb8{255, 255, 255}));
    EXPECT_EQ(image8.At(2, 1), (Rgb8{0, 0, 0}));

    constexpr int64_t kRowBytes32 = 3 * 16 + 16;
    std::array<float, kRowBytes32 / 4 * 2> floats{};
    for (int x = 0; x < 3; ++x) {
        const float bottom[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        const float top[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        std::memcpy(&floats[x * 4], bottom, sizeof bottom);
        std::memcpy(&floats[kRowBytes32 / 4 + x * 4], top, sizeof top);
    }
    const RgbImage image32 = RgbFromFrame({reinterpret_cast<const std::byte*>(floats.data()),
                                           kRowBytes32, 3, 2, PixelFormatYCbCr32f});
    EXPECT_EQ(image32.At(0, 0), (Rgb8{255, 255, 255}));
    EXPECT_EQ(image32.At(0, 1), (Rgb8{0, 0, 0}));
}

TEST(FrameToRgb, RefusesAnUnknownFormat) {
    const std::array<uint8_t, 16> bytes{};
    EXPECT_THROW(RgbFromFrame({reinterpret_cast<const std::byte*>(bytes.data()), 16, 1, 1, 0}),
                 HostError);
}

// Two channels of four points: channel 0 silent, channel 1 at full scale.
TEST(WaveformPicture, LanesFollowTheGivenChannelOrder) {
    const PeakData peaks{{std::vector<float>(4, 0.0f), std::vector<float>(4, 1.0f)},
                         {std::vector<float>(4, 0.0f), std::vector<float>(4, -1.0f)}};
    const WaveformLane lanes[] = {{1, "R"}, {0, "L"}};
    const RgbImage picture = DrawWaveform(peaks, lanes, 1.0, 40);
    EXPECT_EQ(picture.Width(), 4);
    EXPECT_EQ(picture.Height(), 40);
    // The top lane (channel 1) is filled from its top to its bottom line; the
    // bottom lane (channel 0) shows the wave only on its zero line.
    const Rgb8 wave = picture.At(2, 10);
    EXPECT_EQ(picture.At(2, 1), wave);
    EXPECT_EQ(picture.At(2, 19), wave);
    EXPECT_NE(picture.At(2, 22), wave);
    EXPECT_NE(picture.At(2, 38), wave);
    EXPECT_EQ(picture.At(2, 30), wave);
}

// Each behaviour with unnamed files and with hidden ones, which the staging
// falls back to where a file system has no unnamed files.
class StagedOutputsTest : public testing::TestWithParam<StagedOutputs::Staging> {
  protected:
    void SetUp() override {
        mRoot = hosttests::ScratchFolder();
        fs::remove_all(mRoot);
    }
    void TearDown() override { fs::remove_all(mRoot); }

    static void WriteText(const StagedFile& file, const char* text) {
        std::ofstream(file.openPath) << text;
    }
    static void WriteText(const fs::path& file, const char* text) { std::ofstream(file) << text; }
    static std::string ReadText(const fs::path& file) {
        std::ifstream in(file);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static std::vector<std::string> Names(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path mRoot;
};

INSTANTIATE_TEST_SUITE_P(Staging, StagedOutputsTest,
                         testing::Values(StagedOutputs::Staging::kUnnamed,
                                         StagedOutputs::Staging::kHidden),
                         [](const testing::TestParamInfo<StagedOutputs::Staging>& info) {
                             return info.param == StagedOutputs::Staging::kUnnamed ? "Unnamed"
                                                                                   : "Hidden";
                         });

TEST_P(StagedOutputsTest, CommittedFilesAppearUnderTheirNames) {
    const fs::path folder = mRoot / "a" / "b";
    {
        StagedOutputs outputs(folder, GetParam());
        const StagedFile staged = outputs.Stage("x.txt");
        EXPECT_EQ(staged.finalPath, folder / "x.txt");
        WriteText(staged, "done");
        EXPECT_FALSE(fs::exists(folder / "x.txt"));
        outputs.Commit();
    }
    EXPECT_EQ(Names(folder), std::vector<std::string>{"x.txt"});
    EXPECT_EQ(ReadText(folder / "x.txt"), "done");
}

TEST_P(StagedOutputsTest, WhileWrittenAFileHasNoNameOrAHiddenOne) {
    fs::create_directories(mRoot);
    StagedOutputs outputs(mRoot, GetParam());
    WriteText(outputs.Stage("x.txt"), "half");
    const std::vector<std::string> names = Names(mRoot);
    if (GetParam() == StagedOutputs::Staging::kUnnamed) {
        EXPECT_TRUE(names.empty());
    } else {
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(names[0].rfind(".x.txt.", 0), 0u) << names[0];
    }
}

TEST_P(StagedOutputsTest, UncommittedFilesAndTheCreatedFoldersVanish) {
    fs::create_directories(mRoot);
    {
        StagedOutputs outputs(mRoot / "new" / "deeper/", GetParam());
        WriteText(outputs.Stage("x.txt"), "half");
    }
    EXPECT_FALSE(fs::exists(mRoot / "new"));
    EXPECT_TRUE(fs::exists(mRoot));
}

// The folders made are those the path walks through, ".." and all.
TEST_P(StagedOutputsTest, FoldersMadeOnTheWayThroughDotDotVanishToo) {
    fs::create_directories(mRoot / "existing");
    {
        StagedOutputs outputs(mRoot / "new" / ".." / "existing" / "x", GetParam());
        WriteText(outputs.Stage("x.txt"), "half");
        EXPECT_TRUE(fs::is_directory(mRoot / "new"));
    }
    EXPECT_EQ(Names(mRoot), std::vector<std::string>{"existing"});
    EXPECT_TRUE(fs::is_empty(mRoot / "existing"));
}

TEST_P(StagedOutputsTest, AnExistingFolderAndItsFilesStay) {
    fs::create_directories(mRoot);
    WriteText(mRoot / "old.txt", "old");
    {
        StagedOutputs outputs(mRoot, GetParam());
        WriteText(outputs.Stage("x.txt"), "half");
    }
    EXPECT_EQ(Names(mRoot), std::vector<std::string>{"old.txt"});
}

TEST_P(StagedOutputsTest, AFolderInTheWayOfAFileIsFoundWhenItIsStaged) {
    fs::create_directories(mRoot / "first.txt");
    StagedOutputs outputs(mRoot, GetParam());
    EXPECT_THROW(outputs.Stage("first.txt"), HostError);
}

// A file that cannot be placed stops the commit before any file is replaced.
TEST_P(StagedOutputsTest, ACommitThatCannotPlaceEveryFilePlacesNone) {
    fs::create_directories(mRoot);
    WriteText(mRoot / "first.txt", "old");
    StagedOutputs outputs(mRoot, GetParam());
    WriteText(outputs.Stage("first.txt"), "1");
    WriteText(outputs.Stage("second.txt"), "2");
    fs::create_directories(mRoot / "second.txt");
    EXPECT_THROW(outputs.Commit(), HostError);
    EXPECT_EQ(ReadText(mRoot / "first.txt"), "old");
    EXPECT_EQ(Names(mRoot), (std::vector<std::string>{"first.txt", "second.txt"}));
}

// A planted link under a final name is replaced, never followed.
TEST_P(StagedOutputsTest, ALinkUnderTheFinalNameIsReplacedNotFollowed) {
    fs::create_directories(mRoot);
    WriteText(mRoot / "victim.txt", "keep");
    fs::create_symlink(mRoot / "victim.txt", mRoot / "x.txt");
    StagedOutputs outputs(mRoot, GetParam());
    WriteText(outputs.Stage("x.txt"), "new");
    outputs.Commit();
    EXPECT_FALSE(fs::is_symlink(mRoot / "x.txt"));
    EXPECT_EQ(ReadText(mRoot / "x.txt"), "new");
    EXPECT_EQ(ReadText(mRoot / "victim.txt"), "keep");
}

TEST_P(StagedOutputsTest, OneHolderOfAFolderAtATime) {
    fs::create_directories(mRoot);
    {
        StagedOutputs first(mRoot, GetParam());
        try {
            StagedOutputs second(mRoot, GetParam());
            ADD_FAILURE() << "a second holder was let in";
        } catch (const HostError& error) {
            EXPECT_NE(std::string(error.what()).find("another command is writing into"),
                      std::string::npos)
                << error.what();
        }
    }
    EXPECT_NO_THROW(StagedOutputs(mRoot, GetParam()));
}

TEST_P(StagedOutputsTest, AFileInTheWayOfTheFolderIsReported) {
    fs::create_directories(mRoot);
    WriteText(mRoot / "file", "x");
    EXPECT_THROW(StagedOutputs(mRoot / "file", GetParam()), HostError);
    EXPECT_THROW(StagedOutputs(mRoot / "file" / "below", GetParam()), HostError);
}

}  // namespace

namespace {

struct PcmCase {
    float sample;
    int bits;
    int32_t code;
};

constexpr PcmCase kPcmCases[] = {
    {0.0f, 24, 0},
    {0.5f, 24, 4194304},
    {-1.0f, 24, -8388608},
    {1.0f, 24, 8388607},  // saturates: +full scale has no code
    {2.0f, 24, 8388607},
    {-2.0f, 24, -8388608},
    {0.5f / 8388608.0f, 24, 0},  // half a code: ties to even
    {1.5f / 8388608.0f, 24, 2},
    {-1.5f / 8388608.0f, 24, -2},
    {0.6f / 8388608.0f, 24, 1},
    {0.125f, 16, 4096},
    {1.0f, 16, 32767},
    {-1.0f, 16, -32768},
    {0.25f / 32768.0f * 3.0f, 16, 1},  // 0.75 of a code rounds up
};

TEST(PcmSamples, RoundsToNearestAndSaturates) {
    for (const PcmCase& c : kPcmCases) {
        EXPECT_EQ(barsandtone::media::ToPcmCode(c.sample, c.bits), c.code)
            << c.sample << " at " << c.bits << " bits";
    }
}

}  // namespace
