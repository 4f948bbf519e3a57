// `barsandtone leader` for delivery: the file's creation date, and the
// choices broadcasters ask for, read back with ffprobe and mediainfo.

#include <gtest/gtest.h>

#include <array>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "OutsideTools.h"
#include "ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using hosttests::Outcome;
using hosttests::ShellQuoted;
using hosttests::ToolOutput;

// Runs the built program as a user would, in a scratch folder, and judges the files it leaves
// through outside tools. Run starts it under a chosen environment; Leader adds short section
// lengths and an output path, expects success and hands back the file. The tests then compare
// bytes or read the date with ffprobe or mediainfo. The refusal test calls Run directly, because
// Leader would count a non-zero exit code as a failure.
class LeaderDelivery : public hosttests::ScratchFolderTest {
  protected:
    // Runs `barsandtone leader` with `environment` ("NAME=value" each) set.
    Outcome Run(const std::vector<std::string>& environment,
                const std::vector<std::string>& options) const {
        // env takes the leading NAME=value words as settings and the first other word as the
        // program, so the environment must come first. The test process's own variables stay
        // unchanged.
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
        // A function that returns a value cannot use ASSERT, so the path is returned even after a
        // failed run.
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        return file;
    }
};

// What mediainfo says of a file's general part (General) or its first video
// stream (Video): `field` as its --Inform template names it.
std::string MediaInfo(const fs::path& file, const std::string& part, const std::string& field) {
    // The quotes keep the shell from ending the command at the semicolon inside the template, as
    // in General;%Encoded_Date%.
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
        // Two empty files would also be equal, so the comparison means something only once there
        // are bytes.
        ASSERT_FALSE(bytes.empty()) << c.extension;
        EXPECT_TRUE(bytes == hosttests::ReadFile(second)) << c.extension << " files differ";
        const auto format = hosttests::ProbeStream(first.string(), "v:0", c.dateTag);
        // Cuts "format_tags=creation_time" down to "creation_time", the name under which the
        // answer lists the tag after "TAG:".
        const std::string tag = std::string(c.dateTag).substr(std::string("format_tags=").size());
        EXPECT_EQ(format.at("TAG:" + tag), "2025-12-25T00:00:00.000000Z") << c.extension;
    }
}

TEST_F(LeaderDelivery, WithoutSourceDateEpochAFileIsDatedNow) {
    std::array<char, 16> today{};
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    // The date is taken in UTC, as the local day can differ from it around midnight. Ten
    // characters and the closing zero fit in the 16 bytes.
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
    // An empty value, trailing letters and a negative number are refused, and so is a number too
    // large for a date: 99999999999999 fits in 64 bits but lies some three million years ahead.
    for (const char* setting : {"SOURCE_DATE_EPOCH=", "SOURCE_DATE_EPOCH=12x",
                                "SOURCE_DATE_EPOCH=-1", "SOURCE_DATE_EPOCH=99999999999999"}) {
        const fs::path file = mRoot / "refused.mov";
        const Outcome outcome = Run({setting}, {"--frame-size", "320x180", file.string()});
        EXPECT_EQ(outcome.exitCode, 2) << setting;
        EXPECT_NE(outcome.err.find("SOURCE_DATE_EPOCH"), std::string::npos) << outcome.err;
        // The settings share one file name, so a file left by one run would also show up in the
        // checks after it.
        EXPECT_FALSE(fs::exists(file)) << setting;
    }
}

}  // namespace
