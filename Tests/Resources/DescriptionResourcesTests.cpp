// The description resources in the built module file, read without running the
// module as a host does before it loads a plug-in: exact bytes, and a property
// list that a host can walk to the module's names.

#include <gtest/gtest.h>

#include "DescriptionResources.h"
#include "HostKit/ModuleLibrary.h"
#include "HostKit/ModuleResourceFile.h"
#include "HostKit/PropertyList.h"

namespace {

using namespace testsupport;

// A missing resource is recorded as a non-fatal failure and comes back as an empty string, so the
// calling test runs on and its own comparisons report too.
std::string ModuleResource(std::string_view type, std::string_view name) {
    const auto bytes = barsandtone::hostkit::ReadModuleResource(
        barsandtone::hostkit::DefaultModuleFile(), type, name);
    EXPECT_TRUE(bytes.has_value()) << type << " " << name;
    return bytes ? Text(*bytes) : std::string();
}

TEST(DescriptionResources, CarryTheirExactBytes) {
    const struct {
        const char* type;
        const char* name;
        // A reference is enough because the expected strings have static storage and outlive the
        // table.
        const std::string& expected;
        // The size is written out separately from the bytes, so a zero lost from a string literal
        // shows up. For the property list: 10 header bytes, nine 16-byte property headers and 128
        // bytes of data make 282.
        std::size_t size;
    } cases[] = {
        {"PIPL", "16000", kPropertyListBytes, 282},
        {"TYPE", "1000", kTypeBytes, 6},
        {"IMPT", "1000", kImporterBytes, 4},
    };
    for (const auto& c : cases) {
        const std::string bytes = ModuleResource(c.type, c.name);
        EXPECT_EQ(bytes.size(), c.size) << c.type;
        EXPECT_EQ(bytes, c.expected) << c.type;
    }
}

TEST(DescriptionResources, ThePropertyListWalksToItsLastByteThroughNineProperties) {
    const std::string bytes = ModuleResource("PIPL", "16000");
    const barsandtone::hostkit::PropertyList list = barsandtone::hostkit::ParsePropertyList(bytes);
    EXPECT_EQ(list.formatWord, 1);
    EXPECT_EQ(list.version, 0u);
    const char* keys[] = {"kind", "name", "eMNA", "catg", "wx86", "8664", "ePVR", "eSVR", "eVER"};
    // Fatal on a mismatch, because the loop indexes the list by the number of keys.
    ASSERT_EQ(list.properties.size(), std::size(keys));
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        const barsandtone::hostkit::Property& property = list.properties[i];
        EXPECT_EQ(barsandtone::hostkit::FourCharText(property.key), keys[i]);
        EXPECT_EQ(barsandtone::hostkit::FourCharText(property.vendor), "7ZQK");
        EXPECT_EQ(property.identifier, 0u);
        // Data is padded with zeros to a multiple of four: the name is one length byte, 50
        // characters and one zero, 52 in all.
        EXPECT_EQ(property.data.size() % 4, 0u) << keys[i];
    }
    // Every string is followed by at least one zero byte.
    for (const char* key : {"name", "eMNA", "catg"}) {
        EXPECT_NO_THROW(barsandtone::hostkit::LengthPrefixedString(
            *list.Find(barsandtone::hostkit::FourCharCode(key))));
    }
    // These two carry no length byte; the text ends at its first zero, 7 characters followed by 5
    // zeros.
    for (const char* key : {"wx86", "8664"}) {
        EXPECT_EQ(barsandtone::hostkit::TerminatedString(
                      *list.Find(barsandtone::hostkit::FourCharCode(key))),
                  "xFilter");
    }
}

TEST(DescriptionResources, TheHostListsTheModuleUnderItsDisplayName) {
    // The type is in lower case on purpose, while the exact-bytes test asks for "PIPL": both
    // spellings must reach the same resource.
    const std::string bytes = ModuleResource("pipl", "16000");
    const barsandtone::hostkit::ModuleDescription description =
        barsandtone::hostkit::DescribeModule(barsandtone::hostkit::ParsePropertyList(bytes));
    // The key is the whole stored string; the display name is the part after its equals sign.
    EXPECT_EQ(description.nameKey, "$$$/Sorvane/Importers/Talvek/Name=HD Bars and Tone");
    EXPECT_EQ(description.displayName, "HD Bars and Tone");
    EXPECT_EQ(description.matchName, "PLOV HD Bars and Tone");
    EXPECT_EQ(description.category, "Importer");
}

TEST(DescriptionResources, TheLayoutScriptIsTheSourceFileUnchanged) {
    const std::string source = Text(FileBytes(LAYOUT_SCRIPT_FILE));
    // With an empty source, the comparison below would accept an empty resource.
    ASSERT_FALSE(source.empty());
    for (const char* name :
         {"TONESETTINGSWITHIDENTIFIERSDIALOG", "ToneSettingsWithIdentifiersDialog"}) {
        EXPECT_EQ(ModuleResource("vesk", name), source);
    }
    // Calls the reader directly, since ModuleResource would record a failure for the absence
    // expected here.
    EXPECT_FALSE(barsandtone::hostkit::ReadModuleResource(barsandtone::hostkit::DefaultModuleFile(),
                                                          "VESK", "ToneSettingsDialog"));
}

}  // namespace
