// Resources compiled into a Windows module: found in the loaded module by
// kelcore's GetBinaryFromModule through the Windows resource functions, and in
// the file by the host kit, with the same bytes as their sources.

#include <windows.h>
// after windows.h
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "HostKit/ModuleLibrary.h"
#include "HostKit/ModuleResourceFile.h"
#include "kelcore/ModuleResources.h"

namespace {

// The fixture module lies beside the test program, like the module itself.
std::filesystem::path FixtureModule() {
    return hostkit::DefaultModuleFile().parent_path() / FIXTURE_MODULE;
}

std::vector<char> FileBytes(const std::string& name) {
    std::ifstream in(std::string(FIXTURES_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

kelcore::UTF16String Wide(std::string_view ascii) {
    return {ascii.begin(), ascii.end()};
}

struct Resource {
    const char* type;
    const char* name;
    const char* file;
};
// Numbered resources go by "#number", as Windows names them in text.
constexpr Resource kResources[] = {
    { "VESK", "TONESETTINGSWITHIDENTIFIERSDIALOG", "layout.txt"},
    { "vesk", "ToneSettingsWithIdentifiersDialog", "layout.txt"},
    { "VeSk", "tonesettingswithidentifiersdialog", "layout.txt"},
    { "pipl",                            "#16000", "binary.bin"},
    {"EMPTY",                           "NOTHING",  "empty.bin"},
    {  "odd",                             "three",    "odd.txt"},
};

class LoadedFixture : public testing::Test {
  protected:
    void SetUp() override {
        mLibrary.reset(LoadLibraryW(FixtureModule().c_str()));
        ASSERT_NE(mLibrary, nullptr) << "error " << GetLastError();
    }

    std::unique_ptr<std::remove_pointer_t<HMODULE>, decltype(&FreeLibrary)> mLibrary{nullptr,
                                                                                     &FreeLibrary};
};

TEST_F(LoadedFixture, FindsEachResourceWithItsExactBytesInAnyLetterCase) {
    for (const Resource& r : kResources) {
        std::vector<char> bytes{'x'};
        EXPECT_TRUE(kelcore::utility::GetBinaryFromModule(mLibrary.get(), Wide(r.name),
                                                          Wide(r.type), bytes))
            << r.type << " " << r.name;
        EXPECT_EQ(bytes, FileBytes(r.file)) << r.type << " " << r.name;
    }
}

TEST_F(LoadedFixture, MissingResourcesLeaveTheVectorEmpty) {
    const struct {
        const char* name;
        const char* type;
    } cases[] = {
        {               "ToneSettingsDialog",  "vesk"},
        {"ToneSettingsWithIdentifiersDialog", "VESKX"},
        { "ToneSettingsWithIdentifiersDialo",  "VESK"},
        {                           "#16000",  "VESK"},
        {                           "#16001",  "PIPL"},
    };
    for (const auto& c : cases) {
        std::vector<char> bytes{'x'};
        EXPECT_FALSE(kelcore::utility::GetBinaryFromModule(mLibrary.get(), Wide(c.name),
                                                           Wide(c.type), bytes))
            << c.name;
        EXPECT_TRUE(bytes.empty());
    }
}

TEST(ModuleResourceFile, ReadsTheSameBytesFromTheFileWithoutLoadingIt) {
    const Resource resources[] = {
        { "vesk", "ToneSettingsWithIdentifiersDialog", "layout.txt"},
        { "PIPL",                             "16000", "binary.bin"},
        {"EMPTY",                           "nothing",  "empty.bin"},
    };
    for (const Resource& r : resources) {
        const auto bytes = hostkit::ReadModuleResource(FixtureModule(), r.type, r.name);
        ASSERT_TRUE(bytes.has_value()) << r.type << " " << r.name;
        EXPECT_EQ(*bytes, FileBytes(r.file));
    }
    EXPECT_FALSE(hostkit::ReadModuleResource(FixtureModule(), "VESK", "ToneSettingsDialog"));
}

TEST(ModuleResourceFile, RejectsFilesThatAreNotModules) {
    EXPECT_THROW(
        hostkit::ReadModuleResource(std::string(FIXTURES_DIR) + "/layout.txt", "VESK", "X"),
        std::runtime_error);
    EXPECT_THROW(hostkit::ReadModuleResource("Z:/nonexistent/module.dll", "VESK", "X"),
                 std::runtime_error);
}

}  // namespace
