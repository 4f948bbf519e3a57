// verify on a multi-track delivery end to end: the leader's own stereo ident
// on tracks 1-2 beside its BLITS on 3-8, broken with ffmpeg the way a chain
// breaks it; each line-up is judged as a group of its own, and a break of
// either group fails on the channels it touched.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "OutsideTools.h"
#include "ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

using hosttests::Outcome;
using hosttests::ShellQuoted;

class VerifyGroups : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        sFolder = hosttests::EmptySuiteFolder("VerifyGroups");
        const Outcome made = hosttests::RunProgram(
            BARSANDTONE_PROGRAM,
            {"leader", "--codec", "prores-hq", "--frame-size", "16x16", "--tracks",
             "stereo:ebu-stereo-1000,5.1:blits", "--audio-tracks", "one", "--bars-seconds", "30",
             "--black-seconds", "0", (sFolder / "delivery.mov").string()},
            sFolder);
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }
    static void TearDownTestSuite() { fs::remove_all(sFolder); }

    static fs::path sFolder;
};

fs::path VerifyGroups::sFolder;

struct Break {
    const char* name;
    // ffmpeg's pan of the eight channels: file channel 0 is track 1.
    const char* pan;
    int exitCode;
    const char* problems;  // [kind, channels] of each, as jq prints them
    const char* groups;    // [sequence, channels] of each
};

constexpr const char* kBothGroups = R"([["ebu-stereo-1000",[0,1]],["blits",[2,3,4,5,6,7]]])";

// clang-format off
const Break kBreaks[] = {
    {"Clean",              "c0=c0|c1=c1|c2=c2|c3=c3|c4=c4|c5=c5|c6=c6|c7=c7", 0, "[]", kBothGroups},
    {"Tracks12Swapped",    "c0=c1|c1=c0|c2=c2|c3=c3|c4=c4|c5=c5|c6=c6|c7=c7", 3,
     R"([["routing",[0]],["routing",[1]]])", kBothGroups},
    {"Track1ThreeDbLow",   "c0=0.70795*c0|c1=c1|c2=c2|c3=c3|c4=c4|c5=c5|c6=c6|c7=c7", 3,
     R"([["level",[0]]])", kBothGroups},
    {"SurroundLRSwapped",  "c0=c0|c1=c1|c2=c3|c3=c2|c4=c4|c5=c5|c6=c6|c7=c7", 3,
     R"([["routing",[2]],["routing",[3]]])", kBothGroups},
    {"CentreLfeSwapped",   "c0=c0|c1=c1|c2=c2|c3=c3|c4=c5|c5=c4|c6=c6|c7=c7", 3,
     R"([["routing",[4]],["routing",[5]]])", kBothGroups},
    {"Track5Inverted",     "c0=c0|c1=c1|c2=c2|c3=c3|c4=-1*c4|c5=c5|c6=c6|c7=c7", 3,
     R"([["inverted",[4]]])", kBothGroups},
};
// clang-format on

class VerifyGroupsBreak : public VerifyGroups, public testing::WithParamInterface<Break> {};

std::string Jq(const std::string& filter, const fs::path& json, const fs::path& folder) {
    const Outcome jq =
        hosttests::Shell("jq -c " + ShellQuoted(filter) + " " + ShellQuoted(json.string()), folder);
    EXPECT_EQ(jq.exitCode, 0) << jq.err;
    return hosttests::Trimmed(jq.out);
}

// The delivery with its sound broken by `pan`, its picture copied.
fs::path Broken(const std::string& name, const std::string& pan, const fs::path& folder) {
    const fs::path file = folder / (name + ".mov");
    hosttests::ToolOutput("ffmpeg -v error -y -i " +
                          ShellQuoted((folder / "delivery.mov").string()) +
                          " -map 0:v -map 0:a -c:v copy -af " + ShellQuoted("pan=8c|" + pan) +
                          " -c:a pcm_s24le " + ShellQuoted(file.string()));
    return file;
}

TEST_P(VerifyGroupsBreak, FailsOnTheChannelsTheBreakTouched) {
    const Break& b = GetParam();
    const fs::path file = Broken(b.name, b.pan, sFolder);
    const Outcome verified =
        hosttests::RunProgram(BARSANDTONE_PROGRAM, {"verify", "--json", file.string()}, sFolder);
    EXPECT_EQ(verified.exitCode, b.exitCode) << verified.out << verified.err;
    const fs::path json = sFolder / (std::string(b.name) + ".json");
    std::ofstream(json) << verified.out;
    EXPECT_EQ(Jq("[.problems[] | [.kind, .channels]]", json, sFolder), b.problems) << verified.out;
    EXPECT_EQ(Jq("[.groups[] | [.sequence, .channels]]", json, sFolder), b.groups);
    EXPECT_EQ(Jq("[.channels[] | .group]", json, sFolder), "[1,1,2,2,2,2,2,2]");
}

INSTANTIATE_TEST_SUITE_P(Breaks, VerifyGroupsBreak, testing::ValuesIn(kBreaks),
                         [](const testing::TestParamInfo<Break>& info) {
                             return std::string(info.param.name);
                         });

// Tracks 1-2 silent leave the BLITS alone: the two silent tracks are unjudged,
// and the file fails however the rest is held.
TEST_F(VerifyGroups, SilentTracksBesideALineUpAreUnjudged) {
    const fs::path file =
        Broken("silent", "c0=0*c0|c1=0*c1|c2=c2|c3=c3|c4=c4|c5=c5|c6=c6|c7=c7", sFolder);
    const Outcome verified =
        hosttests::RunProgram(BARSANDTONE_PROGRAM, {"verify", "--json", file.string()}, sFolder);
    EXPECT_EQ(verified.exitCode, 3) << verified.out;
    const fs::path json = sFolder / "silent.json";
    std::ofstream(json) << verified.out;
    EXPECT_EQ(Jq("[.problems[] | select(.kind == \"unjudged\") | .channels]", json, sFolder),
              "[[0],[1]]");
    EXPECT_EQ(Jq(".sequence", json, sFolder), "\"blits\"");
}

// The text report names the groups and each channel's.
TEST_F(VerifyGroups, TheTextReportListsTheGroups) {
    const Outcome verified = hosttests::RunProgram(
        BARSANDTONE_PROGRAM, {"verify", (sFolder / "delivery.mov").string()}, sFolder);
    EXPECT_EQ(verified.exitCode, 0) << verified.out;
    for (const char* line : {"    group 1: channels 0 and 1, ebu-stereo-1000, confidence 1.00",
                             "    group 2: channels 2 to 7, blits, confidence 1.00"}) {
        EXPECT_NE(verified.out.find(line), std::string::npos) << verified.out;
    }
}

}  // namespace
