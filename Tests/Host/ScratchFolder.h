#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace hosttests {

// A folder of the running test's own under the temporary folder, named after
// the test and this process so that test programs of other build trees
// running at the same time never share it. Not created.
inline std::filesystem::path ScratchFolder() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("barsandtone-") + std::to_string(getpid()) + "-" +
                       test->test_suite_name() + "." + test->name();
    std::replace(name.begin(), name.end(), '/', '-');
    return std::filesystem::path(testing::TempDir()) / name;
}

// An empty folder for a whole test suite's files, made in its SetUpTestSuite,
// named after the suite and this process.
inline std::filesystem::path EmptySuiteFolder(const std::string& suite) {
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) /
                                         ("barsandtone-" + std::to_string(getpid()) + "-" + suite);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// A test with an empty scratch folder of its own, mRoot, removed afterwards.
class ScratchFolderTest : public testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::remove_all(mRoot);
        std::filesystem::create_directories(mRoot);
    }
    void TearDown() override { std::filesystem::remove_all(mRoot); }

    const std::filesystem::path mRoot = ScratchFolder();
};

}  // namespace hosttests
