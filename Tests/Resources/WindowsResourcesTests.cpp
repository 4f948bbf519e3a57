// The Windows module's resources through the Windows resource and version
// functions: which resources exist in which language, the bytes of each, the
// version block and the manifest, and the layout script found in any letter case.

#include <gtest/gtest.h>
#include <windows.h>
#include <winver.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DescriptionResources.h"
#include "HostKit/ModuleLibrary.h"
#include "kelcore/ModuleResources.h"

namespace {

using namespace testsupport;

constexpr WORD kNeutral = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
// Equals 0x0409, the same language that the version block's string table and translation entry
// name.
constexpr WORD kUsEnglish = 1033;

// The standard resource types by number.
LPCWSTR VersionType() {
    return MAKEINTRESOURCEW(16);
}
LPCWSTR ManifestType() {
    return MAKEINTRESOURCEW(24);
}

// Loads the module afresh for each test and releases it when the fixture is destroyed. The fatal
// check in SetUp keeps a test body from running with a null handle, which the resource functions
// would take to mean the test program itself.
class LoadedModule : public testing::Test {
  protected:
    void SetUp() override {
        mModule.reset(LoadLibraryW(barsandtone::hostkit::DefaultModuleFile().c_str()));
        ASSERT_NE(mModule, nullptr) << "error " << GetLastError();
    }

    HMODULE Module() const { return mModule.get(); }

    // A resource that isn't found gives the text "(missing)", so a comparison fails with a
    // readable message instead of reading through a null pointer.
    std::string Resource(LPCWSTR type, LPCWSTR name, WORD language) const {
        const HRSRC resource = FindResourceExW(Module(), type, name, language);
        if (resource == nullptr) return "(missing)";
        // The pointer leads into the loaded module's own memory; it needs no freeing but is valid
        // only while the module stays loaded, hence the copy returned below.
        const auto* data = static_cast<const char*>(LockResource(LoadResource(Module(), resource)));
        // The length must be given, because the description resources contain zero bytes that
        // would cut a plain C string short.
        return std::string(data, SizeofResource(Module(), resource));
    }

    // Gives an empty set when the type or name doesn't exist, which matches none of the expected
    // sets. The callback can't capture anything, as it has to convert to a plain function pointer,
    // so the set's address travels through the LONG_PTR argument.
    std::set<WORD> Languages(LPCWSTR type, LPCWSTR name) const {
        std::set<WORD> languages;
        EnumResourceLanguagesW(
            Module(), type, name,
            [](HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR found) -> BOOL {
                reinterpret_cast<std::set<WORD>*>(found)->insert(language);
                // TRUE asks for the next entry; FALSE would end the enumeration after the first.
                return TRUE;
            },
            reinterpret_cast<LONG_PTR>(&languages));
        return languages;
    }

    // Every resource the module carries, "TYPE NAME" with numbers in decimal.
    std::set<std::string> Inventory() const {
        // Two nested enumerations fill one set: the outer goes through the types, the inner
        // through the names of each type, and both pass on the same pointer.
        std::set<std::string> all;
        EnumResourceTypesW(
            Module(),
            [](HMODULE module, LPWSTR type, LONG_PTR found) -> BOOL {
                EnumResourceNamesW(
                    module, type,
                    [](HMODULE, LPCWSTR type, LPWSTR name, LONG_PTR found) -> BOOL {
                        reinterpret_cast<std::set<std::string>*>(found)->insert(Id(type) + " " +
                                                                                Id(name));
                        return TRUE;
                    },
                    found);
                return TRUE;
            },
            reinterpret_cast<LONG_PTR>(&all));
        return all;
    }

    // Windows passes a numeric identifier as a pointer whose value is the number itself, so it
    // must be tested before anything is dereferenced. Text is narrowed one character at a time,
    // which is exact only for ASCII names.
    static std::string Id(LPCWSTR id) {
        if (IS_INTRESOURCE(id)) return std::to_string(reinterpret_cast<uintptr_t>(id));
        std::string text;
        for (; *id != 0; ++id) text.push_back(static_cast<char>(*id));
        return text;
    }

  private:
    // The deleter isn't called for a null handle, so a failed load frees nothing.
    std::unique_ptr<std::remove_pointer_t<HMODULE>, decltype(&FreeLibrary)> mModule{nullptr,
                                                                                    &FreeLibrary};
};

TEST_F(LoadedModule, CarriesTheDescriptionResourcesLanguageNeutral) {
    const struct {
        LPCWSTR type;
        WORD name;
        const std::string& expected;
    } cases[] = {
        {L"PIPL", 16000, kPropertyListBytes},
        {L"TYPE", 1000, kTypeBytes},
        {L"IMPT", 1000, kImporterBytes},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Languages(c.type, MAKEINTRESOURCEW(c.name)), std::set<WORD>{kNeutral});
        EXPECT_EQ(Resource(c.type, MAKEINTRESOURCEW(c.name), kNeutral), c.expected);
        // Found through the plain lookup too, type in any letter case.
        std::wstring lower(c.type);
        for (wchar_t& ch : lower) ch = static_cast<wchar_t>(towlower(ch));
        // FindResourceW takes the name before the type, the reverse of FindResourceExW in Resource
        // above.
        EXPECT_NE(FindResourceW(Module(), MAKEINTRESOURCEW(c.name), lower.c_str()), nullptr);
    }
}

TEST_F(LoadedModule, CarriesNothingButItsResources) {
    // Compared as a whole set, so adding or dropping a resource in the module means changing this
    // list. "16 1" is the version block and "24 2" the manifest.
    const std::set<std::string> expected = {"PIPL 16000", "TYPE 1000",
                                            "IMPT 1000",  "VESK TONESETTINGSWITHIDENTIFIERSDIALOG",
                                            "16 1",       "24 2"};
    EXPECT_EQ(Inventory(), expected);
}

TEST_F(LoadedModule, TheManifestAsksToRunAsTheInvokerAndNothingElse) {
    EXPECT_EQ(Languages(ManifestType(), MAKEINTRESOURCEW(2)), std::set<WORD>{kUsEnglish});
    const std::string manifest = Resource(ManifestType(), MAKEINTRESOURCEW(2), kUsEnglish);
    EXPECT_EQ(manifest, Text(FileBytes(RESOURCES_DIR "/BarsAndTone.manifest")));
    EXPECT_NE(manifest.find(R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)"),
              std::string::npos);
    // The elements, in order: the execution level is all it asks for.
    std::vector<std::string> elements;
    // Takes the name after each opening bracket, up to a space, slash or closing bracket, and
    // skips end tags and the XML declaration. A comment in the manifest would be listed as an
    // element too and fail the test.
    for (std::size_t at = manifest.find('<'); at != std::string::npos;
         at = manifest.find('<', at + 1)) {
        const std::size_t end = manifest.find_first_of(" />", at + 1);
        if (manifest[at + 1] != '/' && manifest[at + 1] != '?') {
            elements.push_back(manifest.substr(at + 1, end - at - 1));
        }
    }
    EXPECT_EQ(elements,
              (std::vector<std::string>{"assembly", "trustInfo", "security", "requestedPrivileges",
                                        "requestedExecutionLevel"}));
}

// Reads the version block from the file, without loading the module, into a buffer that the
// fixture owns.
class VersionBlock : public testing::Test {
  protected:
    void SetUp() override {
        const std::wstring file = barsandtone::hostkit::DefaultModuleFile().wstring();
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
        // A size of 0 means that the file has no version information or can't be read.
        ASSERT_GT(size, 0u);
        mBlock.resize(size);
        ASSERT_TRUE(GetFileVersionInfoW(file.c_str(), 0, size, mBlock.data()));
    }

    // The result points into mBlock, so it is valid as long as the fixture and must not be freed.
    // A path that isn't in the block gives null.
    template <class T>
    const T* Query(const std::wstring& path, UINT* length = nullptr) {
        void* value = nullptr;
        UINT size = 0;
        if (!VerQueryValueW(mBlock.data(), path.c_str(), &value, &size)) return nullptr;
        if (length != nullptr) *length = size;
        return static_cast<const T*>(value);
    }

    // The table name joins language 0409 and code page 04b0, the pair that the translation test
    // checks; changing one without the other would break readers that build this path from the
    // translation entry.
    std::string String(const std::wstring& key) {
        const auto* text = Query<wchar_t>(L"\\StringFileInfo\\040904b0\\" + key);
        if (text == nullptr) return "(missing)";
        std::string narrow;
        for (; *text != 0; ++text) narrow.push_back(static_cast<char>(*text));
        return narrow;
    }

    std::vector<char> mBlock;
};

TEST_F(VersionBlock, FixedPartGivesEqualFileAndProductVersions) {
    const auto* fixed = Query<VS_FIXEDFILEINFO>(L"\\");
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, fixed->dwProductVersionMS);
    EXPECT_EQ(fixed->dwFileVersionLS, fixed->dwProductVersionLS);
    EXPECT_EQ(fixed->dwFileFlagsMask, 0x17u);
    EXPECT_EQ(fixed->dwFileFlags, 0u);
    EXPECT_EQ(fixed->dwFileOS, 4u);
    EXPECT_EQ(fixed->dwFileType, 0u);
    EXPECT_EQ(fixed->dwFileSubtype, 0u);
}

TEST_F(VersionBlock, StringTableSpellsOutTheVersionAndNamesTheModule) {
    const auto* fixed = Query<VS_FIXEDFILEINFO>(L"\\");
    ASSERT_NE(fixed, nullptr);
    const auto part = [](DWORD word, int high) {
        return std::to_string(high ? word >> 16 : word & 0xFFFF);
    };
    const std::string product = part(fixed->dwFileVersionMS, 1) + "." +
                                part(fixed->dwFileVersionMS, 0) + "." +
                                part(fixed->dwFileVersionLS, 1);
    EXPECT_EQ(String(L"FileVersion"), product + "." + part(fixed->dwFileVersionLS, 0));
    EXPECT_EQ(String(L"ProductVersion"), product);
    EXPECT_EQ(String(L"Build Number"), part(fixed->dwFileVersionLS, 0));
    // Tied to the name of the built file, so renaming the module must change this string as well.
    EXPECT_EQ(String(L"OriginalFilename"),
              barsandtone::hostkit::DefaultModuleFile().filename().string());
    EXPECT_EQ(String(L"ProductName"), "HD Bars and Tone");
    for (const wchar_t* key :
         {L"CompanyName", L"InternalName", L"LegalCopyright", L"FileDescription"}) {
        // The placeholder isn't empty, so absence and emptiness need separate checks.
        EXPECT_NE(String(key), "(missing)");
        EXPECT_NE(String(key), "");
    }
}

TEST_F(VersionBlock, TranslatesToUsEnglishUnicodeOnly) {
    // Mirrors the stored layout, language first and then code page, 4 bytes in all.
    struct Translation {
        WORD language, codePage;
    };
    UINT length = 0;
    const auto* translation = Query<Translation>(L"\\VarFileInfo\\Translation", &length);
    ASSERT_NE(translation, nullptr);
    // The length is in bytes, so equality means exactly one pair; a second translation would give
    // 8.
    ASSERT_EQ(length, sizeof(Translation));
    EXPECT_EQ(translation->language, 0x0409);
    EXPECT_EQ(translation->codePage, 0x04B0);
}

TEST_F(LoadedModule, TheVersionBlockIsUsEnglish) {
    EXPECT_EQ(Languages(VersionType(), MAKEINTRESOURCEW(1)), std::set<WORD>{kUsEnglish});
}

TEST_F(LoadedModule, TheLayoutScriptIsFoundByItsNamesInAnyLetterCase) {
    const std::string source = Text(FileBytes(LAYOUT_SCRIPT_FILE));
    ASSERT_FALSE(source.empty());
    const struct {
        const char* name;
        const char* type;
    } cases[] = {
        {"ToneSettingsWithIdentifiersDialog", "vesk"},
        {"TONESETTINGSWITHIDENTIFIERSDIALOG", "VESK"},
        {"tonesettingswithidentifiersdialog", "Vesk"},
    };
    for (const auto& c : cases) {
        // Starts with a stray byte to show that the call replaces the content instead of appending
        // to it.
        std::vector<char> bytes{'x'};
        EXPECT_TRUE(
            kelcore::utility::GetBinaryFromModule(Module(), Wide(c.name), Wide(c.type), bytes));
        EXPECT_EQ(Text(bytes), source) << c.name << " " << c.type;
    }
    std::vector<char> bytes{'x'};
    EXPECT_FALSE(kelcore::utility::GetBinaryFromModule(Module(), Wide("ToneSettingsDialog"),
                                                       Wide("vesk"), bytes));
    // A failed lookup must clear the buffer too, not leave the stray byte in it.
    EXPECT_TRUE(bytes.empty());
}

}  // namespace
