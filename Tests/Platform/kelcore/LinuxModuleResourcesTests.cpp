// Resources embedded in a Linux module file: found in the loaded module by
// kelcore's GetBinaryFromModule with the same bytes as their sources (the host
// kit's reading of the file: Tests/Host/HostKit/ModuleResourceFileTests.cpp).

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ResourceFixtures.h"
#include "kelcore/ModuleResources.h"

namespace {

using testsupport::Wide;
using Resource = testsupport::NamedResource;
using testsupport::FixtureBytes;
// Each test loads the fixture module anew in SetUp, turns the address of a symbol in it into the
// module's base address and uses that as the handle for GetBinaryFromModule. One test compares the
// bytes found with the fixture files; the other expects false and an emptied vector for near-miss
// names, types and handles.
constexpr const auto& kResources = testsupport::kFixtureResources;

class LoadedFixture : public testing::Test {
  protected:
    void SetUp() override {
        mLibrary.reset(dlopen(FIXTURE_MODULE, RTLD_NOW | RTLD_LOCAL));
        ASSERT_NE(mLibrary, nullptr) << dlerror();
        Dl_info info{};
        // dladdr returns 0 on failure and otherwise fills info with the object that holds the
        // address; its dli_fbase is the load address used as the handle.
        ASSERT_NE(dladdr(dlsym(mLibrary.get(), "FixtureAddress"), &info), 0);
        mHandle = info.dli_fbase;
    }

    // The deleter runs after the test body, so mHandle stays usable throughout a test.
    std::unique_ptr<void, int (*)(void*)> mLibrary{nullptr, dlclose};
    void* mHandle = nullptr;
};

TEST_F(LoadedFixture, FindsEachResourceWithItsExactBytesInAnyLetterCase) {
    for (const Resource& r : kResources) {
        // The leftover 'x' shows that the call replaces the old content: appended bytes would fail
        // the comparison.
        std::vector<char> bytes{'x'};
        EXPECT_TRUE(
            kelcore::utility::GetBinaryFromModule(mHandle, Wide(r.name), Wide(r.type), bytes))
            << r.type << " " << r.name;
        EXPECT_EQ(bytes, FixtureBytes(r.file)) << r.type << " " << r.name;
    }
}

TEST_F(LoadedFixture, MissingResourcesLeaveTheVectorEmpty) {
    // A name one character short or a type one longer must not match, and 16000 exists under PIPL
    // but not VESK.
    const struct {
        void* handle;
        kelcore::UTF16String name, type;
    } cases[] = {
        {mHandle, Wide("ToneSettingsDialog"), Wide("vesk")},
        {mHandle, Wide("ToneSettingsWithIdentifiersDialog"), Wide("VESKX")},
        {mHandle, Wide("ToneSettingsWithIdentifiersDialo"), Wide("VESK")},
        {mHandle, Wide("16000"), Wide("VESK")},
        {mHandle, kelcore::UTF16String(u"T\u00d6NE"), Wide("VESK")},
        {nullptr, Wide("16000"), Wide("PIPL")},
        // Another module's handle: the test program's own resources are none.
        {reinterpret_cast<void*>(&FixtureBytes), Wide("16000"), Wide("PIPL")},
    };
    for (const auto& c : cases) {
        std::vector<char> bytes{'x'};
        EXPECT_FALSE(kelcore::utility::GetBinaryFromModule(c.handle, c.name, c.type, bytes));
        EXPECT_TRUE(bytes.empty());
    }
}

}  // namespace
