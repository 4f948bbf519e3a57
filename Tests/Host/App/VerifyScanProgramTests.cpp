// verify reads a picture's scan and shape as the stream flags them: the
// leader's own 1080i and 576i, and copies re-flagged by ffmpeg as a re-wrap
// does. 1080i shown bottom field first is a fault (SMPTE 274M's 1080i is top
// field first); 576i bottom first is not (625-line DV is), and SD with
// square pixels is a note.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "OutsideTools.h"
#include "ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

using hosttests::Outcome;
using hosttests::ShellQuoted;

class VerifyScan : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        sFolder = hosttests::EmptySuiteFolder("VerifyScan");
        const struct {
            const char* name;
            const char* raster;
            const char* aspect;
        } leaders[] = {{"1080i25", "1080i25", "16:9"},
                       {"576i25", "576i25", "4:3"},
                       {"576i25-wide", "576i25", "16:9"}};
        for (const auto& leader : leaders) {
            const Outcome made = hosttests::RunProgram(
                BARSANDTONE_PROGRAM,
                {"leader", "--frame-size", leader.raster, "--aspect", leader.aspect, "--level",
                 "-18", "--bars-seconds", "2", "--black-seconds", "0",
                 (sFolder / (std::string(leader.name) + ".mov")).string()},
                sFolder);
            ASSERT_EQ(made.exitCode, 0) << made.err;
        }
    }
    static void TearDownTestSuite() { fs::remove_all(sFolder); }

    static fs::path sFolder;
};

fs::path VerifyScan::sFolder;

struct ScanCase {
    const char* name;
    const char* source;  // the leader it starts from
    const char* rewrap;  // ffmpeg's options for a stream copy; empty: the leader itself
    const char* scanLine;
    int exitCode;
    const char* faults;  // .video.faults' kinds, as jq prints them
    bool squareNote;
};

// clang-format off
const ScanCase kCases[] = {
    {"Hd1080iAsMade",      "1080i25", "",                 "interlaced, top field first; pixels 1:1, display 16:9",    0, "[]",       false},
    {"Hd1080iBottomFirst", "1080i25", "-field_order bb",  "interlaced, bottom field first; pixels 1:1, display 16:9", 3, "[\"scan\"]", false},
    // Coded top first but shown bottom first, and the reverse: what is shown counts.
    {"Hd1080iShownBottom", "1080i25", "-field_order tb",  "interlaced, bottom field first; pixels 1:1, display 16:9", 3, "[\"scan\"]", false},
    {"Hd1080iShownTop",    "1080i25", "-field_order bt",  "interlaced, top field first; pixels 1:1, display 16:9",    0, "[]",       false},
    {"Hd1080Progressive",  "1080i25", "-field_order progressive", "progressive; pixels 1:1, display 16:9",             0, "[]",       false},
    {"Sd576iAsMade",       "576i25",  "",                 "interlaced, top field first; pixels 12:11, display 4:3",   0, "[]",       false},
    {"Sd576iWideAsMade",   "576i25-wide", "",             "interlaced, top field first; pixels 16:11, display 16:9",  0, "[]",       false},
    // ffmpeg's -aspect gives the display exactly: pixels of 16/9 x 576/720.
    {"Sd576iWide",         "576i25",  "-aspect 16:9",     "interlaced, top field first; pixels 64:45, display 16:9",  0, "[]",       false},
    {"Sd576iBottomFirst",  "576i25",  "-field_order bb",  "interlaced, bottom field first; pixels 12:11, display 4:3", 0, "[]",       false},
    {"Sd576iSquarePixels", "576i25",  "-aspect 5:4",      "interlaced, top field first; pixels 1:1, display 5:4",     0, "[]",       true},
};
// clang-format on

class VerifyScanCase : public VerifyScan, public testing::WithParamInterface<ScanCase> {};

TEST_P(VerifyScanCase, ReportsTheScanAndHoldsItToTheRaster) {
    const ScanCase& c = GetParam();
    fs::path file = sFolder / (std::string(c.source) + ".mov");
    if (*c.rewrap != '\0') {
        const fs::path copy = sFolder / (std::string(c.name) + ".mov");
        hosttests::ToolOutput("ffmpeg -v error -y -i " + ShellQuoted(file.string()) + " -c copy " +
                              c.rewrap + " " + ShellQuoted(copy.string()));
        file = copy;
    }
    const Outcome text =
        hosttests::RunProgram(BARSANDTONE_PROGRAM, {"verify", file.string()}, sFolder);
    EXPECT_EQ(text.exitCode, c.exitCode) << text.out;
    EXPECT_NE(text.out.find("\n  scan: " + std::string(c.scanLine) + "\n"), std::string::npos)
        << text.out;
    EXPECT_EQ(text.out.find("with square pixels") != std::string::npos, c.squareNote) << text.out;
    const Outcome json =
        hosttests::Shell(ShellQuoted(BARSANDTONE_PROGRAM) + " verify --json " +
                             ShellQuoted(file.string()) + " | jq -c '[.video.faults[].kind]'",
                         sFolder);
    EXPECT_EQ(hosttests::Trimmed(json.out), c.faults);
}

INSTANTIATE_TEST_SUITE_P(Cases, VerifyScanCase, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ScanCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
