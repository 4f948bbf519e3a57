// Resources compiled into a Windows module: found in the loaded module by
// kelcore's GetBinaryFromModule through the Windows resource functions, with
// the same bytes as their sources.

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "ResourceFixtures.h"
#include "kelcore/ModuleResources.h"

namespace {

using testsupport::FixtureBytes;
using testsupport::Wide;
using Resource = testsupport::NamedResource;
// Loads the fixture module with LoadLibraryA for each test and passes the module handle straight
// to GetBinaryFromModule. The shared resource table supplies the lookups that must succeed, with
// fixture files as the expected bytes, and a local table supplies those that must fail and empty
// the vector.
constexpr const auto& kResources = testsupport::kFixtureResources;

class LoadedFixture : public testing::Test {
  protected:
    void SetUp() override {
        mLibrary.reset(LoadLibraryA(FIXTURE_MODULE));
        ASSERT_NE(mLibrary, nullptr) << "error " << GetLastError();
    }

    // unique_ptr adds a pointer to its element type, and HMODULE is already one, so the pointer is
    // removed first. FreeLibrary runs after the test body and is skipped if loading failed.
    std::unique_ptr<std::remove_pointer_t<HMODULE>, decltype(&FreeLibrary)> mLibrary{nullptr,
                                                                                     &FreeLibrary};
};

TEST_F(LoadedFixture, FindsEachResourceWithItsExactBytesInAnyLetterCase) {
    for (const Resource& r : kResources) {
        // Starting with one byte shows that the result replaces the old content.
        std::vector<char> bytes{'x'};
        EXPECT_TRUE(kelcore::utility::GetBinaryFromModule(mLibrary.get(), Wide(r.name),
                                                          Wide(r.type), bytes))
            << r.type << " " << r.name;
        EXPECT_EQ(bytes, FixtureBytes(r.file)) << r.type << " " << r.name;
    }
}

TEST_F(LoadedFixture, MissingResourcesLeaveTheVectorEmpty) {
    // The number 16000 exists under PIPL but not VESK, and 16001 under neither, so a match on type
    // or name alone is not enough.
    const struct {
        const char* name;
        const char* type;
    } cases[] = {
        {"ToneSettingsDialog", "vesk"},
        {"ToneSettingsWithIdentifiersDialog", "VESKX"},
        {"ToneSettingsWithIdentifiersDialo", "VESK"},
        {"#16000", "VESK"},
        {"#16001", "PIPL"},
    };
    for (const auto& c : cases) {
        std::vector<char> bytes{'x'};
        EXPECT_FALSE(kelcore::utility::GetBinaryFromModule(mLibrary.get(), Wide(c.name),
                                                           Wide(c.type), bytes))
            << c.name;
        EXPECT_TRUE(bytes.empty());
    }
}

}  // namespace
