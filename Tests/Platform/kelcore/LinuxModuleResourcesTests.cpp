// Resources embedded in a Linux module file: found in the loaded module by
// kelcore's GetBinaryFromModule, and in the file by the host kit, with the
// same bytes as their sources.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "HostKit/ModuleResourceFile.h"
#include "kelcore/ModuleResources.h"

namespace {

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
constexpr Resource kResources[] = {
    { "VESK", "TONESETTINGSWITHIDENTIFIERSDIALOG", "layout.txt"},
    { "vesk", "ToneSettingsWithIdentifiersDialog", "layout.txt"},
    { "VeSk", "tonesettingswithidentifiersdialog", "layout.txt"},
    { "PIPL",                             "16000", "binary.bin"},
    { "pipl",                             "16000", "binary.bin"},
    {"EMPTY",                           "NOTHING",  "empty.bin"},
    {  "odd",                             "three",    "odd.txt"},
};

class LoadedFixture : public testing::Test {
  protected:
    void SetUp() override {
        mLibrary.reset(dlopen(FIXTURE_MODULE, RTLD_NOW | RTLD_LOCAL));
        ASSERT_NE(mLibrary, nullptr) << dlerror();
        Dl_info info{};
        ASSERT_NE(dladdr(dlsym(mLibrary.get(), "FixtureAddress"), &info), 0);
        mHandle = info.dli_fbase;
    }

    std::unique_ptr<void, int (*)(void*)> mLibrary{nullptr, dlclose};
    void* mHandle = nullptr;
};

TEST_F(LoadedFixture, FindsEachResourceWithItsExactBytesInAnyLetterCase) {
    for (const Resource& r : kResources) {
        std::vector<char> bytes{'x'};
        EXPECT_TRUE(
            kelcore::utility::GetBinaryFromModule(mHandle, Wide(r.name), Wide(r.type), bytes))
            << r.type << " " << r.name;
        EXPECT_EQ(bytes, FileBytes(r.file)) << r.type << " " << r.name;
    }
}

TEST_F(LoadedFixture, MissingResourcesLeaveTheVectorEmpty) {
    const struct {
        void* handle;
        kelcore::UTF16String name, type;
    } cases[] = {
        {                            mHandle,                Wide("ToneSettingsDialog"),  Wide("vesk")},
        {                            mHandle, Wide("ToneSettingsWithIdentifiersDialog"), Wide("VESKX")},
        {                            mHandle,  Wide("ToneSettingsWithIdentifiersDialo"),  Wide("VESK")},
        {                            mHandle,                             Wide("16000"),  Wide("VESK")},
        {                            mHandle,        kelcore::UTF16String(u"T\u00d6NE"),  Wide("VESK")},
        {                            nullptr,                             Wide("16000"),  Wide("PIPL")},
 // Another module's handle: the test program's own resources are none.
        {reinterpret_cast<void*>(&FileBytes),                             Wide("16000"),  Wide("PIPL")},
    };
    for (const auto& c : cases) {
        std::vector<char> bytes{'x'};
        EXPECT_FALSE(kelcore::utility::GetBinaryFromModule(c.handle, c.name, c.type, bytes));
        EXPECT_TRUE(bytes.empty());
    }
}

TEST(ModuleResourceFile, ReadsTheSameBytesFromTheFileWithoutLoadingIt) {
    for (const Resource& r : kResources) {
        const auto bytes = hostkit::ReadModuleResource(FIXTURE_MODULE, r.type, r.name);
        ASSERT_TRUE(bytes.has_value()) << r.type << " " << r.name;
        EXPECT_EQ(*bytes, FileBytes(r.file));
    }
    EXPECT_FALSE(hostkit::ReadModuleResource(FIXTURE_MODULE, "VESK", "ToneSettingsDialog"));
}

TEST(ModuleResourceFile, RejectsFilesThatAreNotModules) {
    EXPECT_THROW(
        hostkit::ReadModuleResource(std::string(FIXTURES_DIR) + "/layout.txt", "VESK", "X"),
        std::runtime_error);
    EXPECT_THROW(hostkit::ReadModuleResource("/nonexistent/module.so", "VESK", "X"),
                 std::runtime_error);
}

}  // namespace
