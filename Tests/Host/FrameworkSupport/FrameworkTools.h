#pragma once

// Running the frameworks' own programs (melt, gst-launch-1.0, gst-inspect-1.0)
// on the built plug-ins. Under the sanitizers a plug-in needs their runtime in
// a program that was not built with it: it is preloaded, and the program's
// own leaks are not the plug-in's.

#include <string>
#include <vector>

#include "OutsideTools.h"

namespace frameworktests {

inline hosttests::Outcome RunFrameworkTool(const std::string& program,
                                           const std::vector<std::string>& arguments,
                                           const std::filesystem::path& scratch) {
    // Bounded: a pipeline that never reaches its end fails the test (timeout
    // answers 124) instead of hanging it.
    std::vector<std::string> command = {"120", "env"};
    const std::string preload = FRAMEWORK_TOOL_PRELOAD;
    if (!preload.empty()) {
        command.insert(command.end(), {"LD_PRELOAD=" + preload, "ASAN_OPTIONS=detect_leaks=0"});
    }
    command.push_back(program);
    command.insert(command.end(), arguments.begin(), arguments.end());
    return hosttests::RunProgram("timeout", command, scratch);
}

// The standard output of a framework program that must succeed.
inline std::string FrameworkToolOutput(const std::string& program,
                                       const std::vector<std::string>& arguments,
                                       const std::filesystem::path& scratch) {
    const hosttests::Outcome outcome = RunFrameworkTool(program, arguments, scratch);
    EXPECT_EQ(outcome.exitCode, 0) << program << ": " << outcome.err;
    return outcome.out;
}

}  // namespace frameworktests
