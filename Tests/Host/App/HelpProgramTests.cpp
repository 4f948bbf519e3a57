// The program's help and version, end to end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostProgram.h"

namespace {

using hosttests::HostProgram;
using hosttests::Outcome;

// Asks the built program for its help, in both spellings, and for its version, and compares exit
// codes and printed text. Each check reads the Outcome of a run through the fixture. A misspelt
// command must end with 2, leave stdout empty and put its suggestion on stderr.
TEST_F(HostProgram, EachCommandHasItsHelp) {
    for (const char* command : {"render", "leader", "info", "dialog", "help"}) {
        for (const std::vector<std::string>& line :
             {std::vector<std::string>{command, "--help"}, {"help", command}}) {
            const Outcome outcome = Run(line);
            EXPECT_EQ(outcome.exitCode, 0);
            // rfind from position 0 can match only at index 0, so this asks whether the text
            // starts with the usage line, without searching further.
            EXPECT_EQ(outcome.out.rfind(std::string("Usage: barsandtone ") + command, 0), 0u)
                << outcome.out;
        }
    }
    EXPECT_EQ(Run({"--help"}).out.rfind("Usage: barsandtone COMMAND", 0), 0u);
    const Outcome unknown = Run({"help", "rendr"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_NE(unknown.err.find("unknown command \"rendr\"; did you mean render?"),
              std::string::npos)
        << unknown.err;
}

TEST_F(HostProgram, VersionNamesTheProgramsAndTheModuleFilesVersions) {
    const Outcome outcome = Run({"--version"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.out.rfind("barsandtone 1.0.0\n", 0), 0u) << outcome.out;
    // The module's property list carries ePVR 02 00 01 00, eSVR 3, eVER 00 00 30 00.
    EXPECT_NE(outcome.out.find("HD Bars and Tone, version fields ePVR 0x00010002, eSVR "
                               "0x00000003, eVER 0x00300000\n"),
              std::string::npos)
        << outcome.out;
}

}  // namespace
