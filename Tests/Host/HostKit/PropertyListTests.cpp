// The host kit's property list reader: well-formed lists, the strings in their
// data, and bytes that are not a property list.

#include <gtest/gtest.h>

#include <string>

#include "HostKit/PropertyList.h"

namespace {

using namespace std::string_literals;
using barsandtone::hostkit::FourCharCode;
using barsandtone::hostkit::ParsePropertyList;
using barsandtone::hostkit::PropertyListError;

// Builds property lists byte by byte and checks how the host kit parses them, finds properties,
// unpacks their strings and refuses malformed bytes. Word32 writes the low byte first; Property
// and List join such words with raw data, and Parse hands the result to the reader. A test can
// thus state a false count or length and leave the other bytes intact. The string readers also get
// hand-made properties that never went through the parser.
std::string Word32(uint32_t value) {
    std::string bytes;
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
    return bytes;
}

// One property as it lies in the file: vendor, key, identifier, length, data.
std::string Property(std::string_view key, const std::string& data, uint32_t length) {
    // Codes lie in the file as little-endian words, so their characters run backwards: "name" is
    // stored as "eman", and "KQZ7" reads as 7ZQK. With its four words a property takes 16 bytes
    // plus its data.
    const std::string reversedKey(key.rbegin(), key.rend());
    return "KQZ7"s + reversedKey + Word32(7) + Word32(length) + data;
}
// States the true length and adds no padding, so the data must already be a multiple of 4 bytes to
// be accepted.
std::string Property(std::string_view key, const std::string& data) {
    return Property(key, data, static_cast<uint32_t>(data.size()));
}

std::string List(uint32_t count, const std::string& properties) {
    // The header takes 10 bytes: a 2-byte format word, the version and the count. The s suffix
    // keeps the zero byte, at which a plain literal would end.
    return "\x01\x00"s + Word32(0x0102) + Word32(count) + properties;
}

// Both data blocks are padded to 8 bytes, so the list is 10 + 2 × (16 + 8) = 58 bytes long.
const std::string kTwoProperties =
    List(2, Property("name", "\x05Hello\0\0"s) + Property("wx86", "xFilter\0"s));

barsandtone::hostkit::PropertyList Parse(const std::string& bytes) {
    return ParsePropertyList(std::span<const char>(bytes.data(), bytes.size()));
}

TEST(PropertyList, ParsesTheHeaderAndEachPropertyInFileOrder) {
    const barsandtone::hostkit::PropertyList list = Parse(kTwoProperties);
    EXPECT_EQ(list.formatWord, 1);
    EXPECT_EQ(list.version, 0x0102u);
    ASSERT_EQ(list.properties.size(), 2u);
    EXPECT_EQ(list.properties[0].vendor, FourCharCode("7ZQK"));
    EXPECT_EQ(list.properties[0].key, FourCharCode("name"));
    EXPECT_EQ(list.properties[0].identifier, 7u);
    EXPECT_EQ(list.properties[0].data, (std::vector<char>{'\x05', 'H', 'e', 'l', 'l', 'o', 0, 0}));
    EXPECT_EQ(list.properties[1].key, FourCharCode("wx86"));
    EXPECT_EQ(list.Find(FourCharCode("wx86")), &list.properties[1]);
    EXPECT_EQ(list.Find(FourCharCode("8664")), nullptr);
    EXPECT_EQ(barsandtone::hostkit::LengthPrefixedString(list.properties[0]), "Hello");
    EXPECT_EQ(barsandtone::hostkit::TerminatedString(list.properties[1]), "xFilter");
}

TEST(PropertyList, CodesReadAsTheirCharactersFirstByteMostSignificant) {
    EXPECT_EQ(FourCharCode("kind"), 0x6B696E64u);
    EXPECT_EQ(barsandtone::hostkit::FourCharText(0x38363634u), "8664");
    EXPECT_EQ(barsandtone::hostkit::FourCharText(FourCharCode("eMNA")), "eMNA");
}

TEST(PropertyList, AnEmptyListIsTheHeaderAlone) {
    EXPECT_TRUE(Parse(List(0, "")).properties.empty());
}

TEST(PropertyList, EveryCutShortListIsRejected) {
    // Cuts at 0 to 57 bytes fall in the header, in a property's words and in its data; the count,
    // once present, still says 2.
    for (std::size_t size = 0; size < kTwoProperties.size(); ++size) {
        // A fresh copy of exactly size bytes, so any read past it is caught by the sanitizers.
        const std::vector<char> bytes(kTwoProperties.begin(), kTwoProperties.begin() + size);
        EXPECT_THROW(ParsePropertyList(bytes), PropertyListError) << size << " bytes";
    }
}

TEST(PropertyList, MalformedListsAreRejected) {
    const auto expectRejected = [](const char* what, const std::string& bytes) {
        EXPECT_THROW(Parse(bytes), PropertyListError) << what;
    };
    const std::string kind = Property("kind", "TPMI");
    expectRejected("stray bytes after the last property", kTwoProperties + "\0\0\0\0"s);
    expectRejected("more properties counted than present", List(3, kind));
    expectRejected("a huge count", List(0xFFFFFFFF, kind));
    expectRejected("fewer properties counted than present", List(1, kind + kind));
    expectRejected("a length not a multiple of 4", List(1, Property("name", "\x02hi"s)));
    expectRejected("a length past the end", List(1, Property("name", "abcd", 8)));
    // 0xFFFFFFFC is a multiple of 4, so that rule lets it pass. Added to an offset in 32 bits it
    // would wrap to 4 bytes earlier and seem to lie inside the list.
    expectRejected("a length near the 32-bit limit", List(1, Property("name", "abcd", 0xFFFFFFFC)));
}

TEST(PropertyList, StringsMustEndInAZeroByteInsideTheData) {
    // Lengths before letters are octal because a hex escape would swallow the a and b after it.
    // \011 is 9, one more than the 8 bytes of data; in \003abc the characters fit, but no byte is
    // left for the zero.
    const struct {
        const char* what;
        std::string data;
        bool lengthPrefixed;
    } cases[] = {
        {"no length byte", ""s, true},
        {"no zero after the characters", "\003abc"s, true},
        {"a length past the data", "\011abc\0\0\0\0"s, true},
        {"a byte other than zero after the characters", "\002ab\1"s, true},
        {"no terminator", "abcd"s, false},
        {"no data", ""s, false},
    };
    for (const auto& c : cases) {
        barsandtone::hostkit::Property property;
        property.key = FourCharCode("name");
        property.data.assign(c.data.begin(), c.data.end());
        if (c.lengthPrefixed) {
            EXPECT_THROW(barsandtone::hostkit::LengthPrefixedString(property), PropertyListError)
                << c.what;
        } else {
            EXPECT_THROW(barsandtone::hostkit::TerminatedString(property), PropertyListError)
                << c.what;
        }
    }
}

TEST(PropertyList, DescribesTheModuleFromItsNameMatchNameAndCategory) {
    const std::string bytes =
        List(3, Property("catg",
                         "\x03"
                         "Imp\0\0\0\0"s) +
                    Property("eMNA", "\x06PLOV X\0"s) + Property("name", "\x0a$$$/A/B=Xy\0"s));
    // The fields are found by key, whatever the order in the list. nameKey keeps the whole string,
    // displayName just what follows the equals sign.
    const barsandtone::hostkit::ModuleDescription description =
        barsandtone::hostkit::DescribeModule(Parse(bytes));
    EXPECT_EQ(description.nameKey, "$$$/A/B=Xy");
    EXPECT_EQ(description.displayName, "Xy");
    EXPECT_EQ(description.matchName, "PLOV X");
    EXPECT_EQ(description.category, "Imp");

    EXPECT_THROW(barsandtone::hostkit::DescribeModule(Parse(List(1, Property("catg",
                                                                             "\x03"
                                                                             "Imp"s)))),
                 PropertyListError);
}

}  // namespace
