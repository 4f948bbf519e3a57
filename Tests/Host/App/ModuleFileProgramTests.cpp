// Files given as the module that are none, as every command meets them.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HostProgram.h"
#include "ModuleCut.h"

namespace {

namespace fs = std::filesystem;

using hosttests::FinishProgram;
using hosttests::HostProgram;
using hosttests::Outcome;
using hosttests::ReadFile;
using hosttests::StartProgram;

// A file given as the module that is none: made under the test's root.
struct HostileModuleFile {
    const char* name;
    // Called in the test body, since the path depends on that test's own root; the lambdas in the
    // table capture nothing, so they convert to this plain pointer.
    fs::path (*make)(const fs::path& root);
    const char* messagePart;
};

// A copy of the built module that ends where `where` says.
fs::path ModuleCutAt(const fs::path& root, std::size_t (*where)(const std::string&)) {
    const std::string bytes =
        ReadFile(fs::path(BARSANDTONE_PROGRAM).parent_path() / "BarsAndTone.so");
    const fs::path copy = root / "copy.so";
    // The length is worked out from the whole module's bytes: with size / 1000, a module of 50000
    // bytes leaves 50. A length past the end would copy it whole, uncut. The temporary stream
    // closes at the end of this statement, so the copy is complete on disk before its path is
    // returned.
    std::ofstream(copy, std::ios::binary) << bytes.substr(0, where(bytes));
    return copy;
}

// clang-format off
const HostileModuleFile kHostileModuleFiles[] = {
    {"APipe",          [](const fs::path& root) { mkfifo((root / "pipe.so").c_str(), 0600); return root / "pipe.so"; }, "not a regular file"},
    {"TheZeroDevice",  [](const fs::path&) { return fs::path("/dev/zero"); },                                         "not a regular file"},
    {"CutInItsData",   [](const fs::path& root) { return ModuleCutAt(root, hosttests::CutInsideMappedPart); },      "truncated"},
    {"ItsFirstBytes",  [](const fs::path& root) { return ModuleCutAt(root, [](const std::string& m) { return m.size() / 1000; }); }, "truncated"},
};
// clang-format on

class HostProgramHostileModule : public HostProgram,
                                 public testing::WithParamInterface<HostileModuleFile> {};

// Opening a pipe that has no writer blocks a plain read, and /dev/zero never ends, so the refusal
// has to come before the program tries to read the file through.
TEST_P(HostProgramHostileModule, IsRefusedAtOnceByEveryCommand) {
    const fs::path module = GetParam().make(mRoot);
    // Only named here, not created, so the check after the loop shows whether render made it.
    const fs::path dir = mRoot / "clip";
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"render", "--module", module.string(), dir.string()},
          std::vector<std::string>{"info", module.string()}}) {
        const Outcome outcome = FinishProgram(mRoot, StartProgram(mRoot, arguments));
        EXPECT_EQ(outcome.exitCode, 1) << arguments[0] << ": " << outcome.err;
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(outcome.err.rfind("barsandtone: ", 0), 0u) << outcome.err;
        EXPECT_NE(outcome.err.find(GetParam().messagePart), std::string::npos) << outcome.err;
    }
    EXPECT_FALSE(fs::exists(dir));
}

INSTANTIATE_TEST_SUITE_P(Hostile, HostProgramHostileModule, testing::ValuesIn(kHostileModuleFiles),
                         [](const testing::TestParamInfo<HostileModuleFile>& info) {
                             // GoogleTest accepts only unique names of letters, digits and
                             // underscores here.
                             return std::string(info.param.name);
                         });

}  // namespace
