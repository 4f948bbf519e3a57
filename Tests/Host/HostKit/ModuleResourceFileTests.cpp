// The host kit reads resources from a module file without loading it, as a
// host does before it loads a plug-in: the fixture module's resources with the
// same bytes as their sources, on either platform.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "HostKit/ModuleResourceFile.h"
#include "ResourceFixtures.h"

namespace {

using testsupport::FixtureBytes;

TEST(ModuleResourceFile, ReadsTheSameBytesFromTheFileWithoutLoadingIt) {
    for (const testsupport::NamedResource& r : testsupport::kFixtureResources) {
        const auto bytes = barsandtone::hostkit::ReadModuleResource(FIXTURE_MODULE, r.type, r.name);
        ASSERT_TRUE(bytes.has_value()) << r.type << " " << r.name;
        EXPECT_EQ(*bytes, FixtureBytes(r.file));
    }
    // A number in plain decimal on either platform.
    EXPECT_EQ(barsandtone::hostkit::ReadModuleResource(FIXTURE_MODULE, "PIPL", "16000"),
              FixtureBytes("binary.bin"));
    EXPECT_FALSE(
        barsandtone::hostkit::ReadModuleResource(FIXTURE_MODULE, "VESK", "ToneSettingsDialog"));
    EXPECT_FALSE(barsandtone::hostkit::ReadModuleResource(FIXTURE_MODULE, "PIPL", "16001"));
}

TEST(ModuleResourceFile, RejectsFilesThatAreNotModules) {
    EXPECT_THROW(barsandtone::hostkit::ReadModuleResource(std::string(FIXTURES_DIR) + "/layout.txt",
                                                          "VESK", "X"),
                 std::runtime_error);
    EXPECT_THROW(barsandtone::hostkit::ReadModuleResource("/nonexistent/module", "VESK", "X"),
                 std::runtime_error);
}

}  // namespace
