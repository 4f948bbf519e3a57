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

}  // namespace hosttests
