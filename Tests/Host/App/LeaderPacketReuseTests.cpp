// `barsandtone leader` reusing packets for its still pictures writes the file
// it writes with BARSANDTONE_ENCODE_EVERY_FRAME=1, byte for byte. QuickTime
// only: MXF and Matroska files carry identifiers drawn afresh for each file
// (the writer's own test compares those packet by packet).

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "OutsideTools.h"
#include "ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

struct StillCase {
    const char* codec;
    const char* blackSeconds;  // "0": bars only
};

void PrintTo(const StillCase& c, std::ostream* out) {
    *out << c.codec << " with " << c.blackSeconds << " s of black";
}

class LeaderPacketReuse : public hosttests::ScratchFolderTest,
                          public testing::WithParamInterface<StillCase> {
  protected:
    fs::path Leader(const std::string& name, bool encodeEveryFrame) const {
        const fs::path file = mRoot / name;
        std::vector<std::string> arguments = {
            std::string("BARSANDTONE_ENCODE_EVERY_FRAME=") + (encodeEveryFrame ? "1" : "0"),
            // The same date in both files.
            "SOURCE_DATE_EPOCH=1766620800", BARSANDTONE_PROGRAM, "leader", "--frame-size",
            "320x180", "--codec", GetParam().codec, "--bars-seconds", "2", "--black-seconds",
            GetParam().blackSeconds, "--channels", "5.1", file.string()};
        const hosttests::Outcome outcome = hosttests::RunProgram("env", arguments, mRoot);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        return file;
    }
};

TEST_P(LeaderPacketReuse, WritesTheFileThatEncodingEveryFrameWrites) {
    const std::string reused = hosttests::ReadFile(Leader("reused.mov", false));
    const std::string encoded = hosttests::ReadFile(Leader("encoded.mov", true));
    ASSERT_FALSE(reused.empty());
    EXPECT_TRUE(reused == encoded) << "the files differ";
}

INSTANTIATE_TEST_SUITE_P(Stills, LeaderPacketReuse,
                         testing::Values(StillCase{"prores-hq", "0"}, StillCase{"prores-hq", "1"},
                                         StillCase{"dnxhr-hqx", "1"}, StillCase{"v210", "1"}));

}  // namespace
