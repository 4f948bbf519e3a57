// The property list a host reads before it loads a module: what it tells, and
// the malformed lists it refuses.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "Base/HostErrors.h"
#include "Clip/ModuleDescription.h"

namespace {

using barsandtone::HostError;
using barsandtone::clip::FourCharacterCode;
using barsandtone::clip::ModuleDescription;
using barsandtone::clip::ParseModuleDescription;

// Builds property lists byte by byte and checks what ParseModuleDescription reads from them and
// which ones it refuses. The helpers append little-endian numbers and pad texts; PropertyList
// joins entries behind a header, and TheModulesProperties supplies the valid list that the tests
// read or damage. Each entry's data must already carry its own prefix and padding, as PropertyList
// writes it unchanged.
void AppendUint32(std::string& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

// The first character lands in the highest byte. Since AppendUint32 writes the lowest byte first,
// a key appears reversed in the list: "name" is stored as "eman". The text must have at least four
// characters.
uint32_t Code(std::string_view text) {
    return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 8 |
           static_cast<uint8_t>(text[3]);
}

// Data padded with zero bytes to the smallest multiple of 4 above its size.
std::string Padded(std::string data) {
    // At least one zero byte is added even when the size already fits: 4 bytes become 8, and 9
    // become 12.
    data.resize((data.size() / 4 + 1) * 4, '\0');
    return data;
}

// The length takes a single byte and leaves out the padding, so "Importer" becomes 8, its eight
// letters and three zero bytes.
std::string LengthPrefixed(std::string_view text) {
    return Padded(static_cast<char>(text.size()) + std::string(text));
}

struct Entry {
    const char* key;
    std::string data;
};

std::string PropertyList(const std::vector<Entry>& entries) {
    // The braces make two bytes with the values 1 and 0, where a C string would stop at the zero.
    std::string bytes = {1, 0};
    AppendUint32(bytes, 0);
    AppendUint32(bytes, static_cast<uint32_t>(entries.size()));
    for (const Entry& entry : entries) {
        AppendUint32(bytes, Code("7ZQK"));
        AppendUint32(bytes, Code(entry.key));
        AppendUint32(bytes, 0);
        // The stored size includes the padding, so it tells where the next entry begins.
        AppendUint32(bytes, static_cast<uint32_t>(entry.data.size()));
        bytes += entry.data;
    }
    return bytes;
}

std::string Terminated(std::string_view text) {
    return Padded(std::string(text) + '\0');
}

// The module's own list, property by property.
std::vector<Entry> TheModulesProperties() {
    // clang-format off
    return {
        {"kind", std::string("TPMI", 4)},
        {"name", LengthPrefixed("$$$/Sorvane/Importers/Talvek/Name=HD Bars and Tone")},
        {"eMNA", LengthPrefixed("PLOV HD Bars and Tone")},
        {"catg", LengthPrefixed("Importer")},
        {"wx86", Terminated("xFilter")},
        {"8664", Terminated("xFilter")},
        {"ePVR", std::string("\x02\x00\x01\x00", 4)},
        {"eSVR", std::string("\x03\x00\x00\x00", 4)},
        {"eVER", std::string("\x00\x00\x30\x00", 4)},
    };
    // clang-format on
}

TEST(ModuleDescription, ReadsWhatTheModulesListTells) {
    const std::string bytes = PropertyList(TheModulesProperties());
    // A header of 10 bytes, nine entry headers of 16 and 128 bytes of data make 282.
    ASSERT_EQ(bytes.size(), 282u);
    const ModuleDescription description = ParseModuleDescription(bytes);
    EXPECT_EQ(description.displayName, "HD Bars and Tone");
    EXPECT_EQ(description.nameKey, "$$$/Sorvane/Importers/Talvek/Name");
    EXPECT_EQ(description.matchName, "PLOV HD Bars and Tone");
    EXPECT_EQ(description.category, "Importer");
    EXPECT_EQ(description.kind, "IMPT");
    EXPECT_EQ(description.entryPoint, "xFilter");
    ASSERT_EQ(description.versions.size(), 3u);
    EXPECT_EQ(description.versions[0].key, "ePVR");
    EXPECT_EQ(description.versions[0].value, 0x00010002u);
    EXPECT_EQ(description.versions[1].value, 3u);
    EXPECT_EQ(description.versions[2].value, 0x00300000u);
}

// Each list breaks one thing: bytes left over, a last value cut off, a 9-byte entry, a text with
// no zero after it, no name, or a header that stops short.
TEST(ModuleDescription, RefusesMalformedLists) {
    std::string trailing = PropertyList(TheModulesProperties()) + "xxxx";
    std::string cutOff = PropertyList(TheModulesProperties());
    cutOff.resize(cutOff.size() - 4);
    std::vector<Entry> oddLength = TheModulesProperties();
    oddLength[3].data = "\x08Importer";
    std::vector<Entry> unterminated = TheModulesProperties();
    // The length byte stands apart from the letters because a hex escape would take "abcdef" as
    // further digits.
    unterminated[1].data = '\x07' + std::string("abcdefg");
    std::vector<Entry> nameless = TheModulesProperties();
    nameless.erase(nameless.begin() + 1);
    for (const std::string& bytes :
         {trailing, cutOff, PropertyList(oddLength), PropertyList(unterminated),
          PropertyList(nameless), std::string("\x01\x00\x00", 3)}) {
        EXPECT_THROW(ParseModuleDescription(bytes), HostError);
    }
}

// A zero byte cannot be shown as a character, so a question mark takes its place.
TEST(ModuleDescription, FourCharacterCodesReadFirstCharacterFirst) {
    EXPECT_EQ(FourCharacterCode(0x48444252), "HDBR");
    EXPECT_EQ(FourCharacterCode(0x48440052), "HD?R");
}

}  // namespace
