#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace barsandtone::hostkit {

// A four-character code as the property list stores it: a 32-bit integer whose
// most significant byte is the first character.
constexpr uint32_t FourCharCode(std::string_view code) {
    uint32_t value = 0;
    for (char c : code.substr(0, 4)) value = value << 8 | static_cast<uint8_t>(c);
    return value;
}
std::string FourCharText(uint32_t code);

// One property of a plug-in property list ("PIPL" resource).
struct Property {
    uint32_t vendor = 0;
    uint32_t key = 0;
    uint32_t identifier = 0;
    std::vector<char> data;
};

// The whole list: its header and the properties in file order.
struct PropertyList {
    uint16_t formatWord = 0;
    uint32_t version = 0;
    std::vector<Property> properties;

    // The first property with this key, or null.
    const Property* Find(uint32_t key) const;
};

// Raised for bytes that are not a well-formed property list or a property
// whose data is not what was asked for.
class PropertyListError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Parses the bytes of a property list: the header (format word, version,
// number of properties), then exactly that many properties, each with a data
// length that is a multiple of 4 and lies inside the bytes, ending at the last
// byte. Raises PropertyListError for anything else; reads nothing outside bytes.
PropertyList ParsePropertyList(std::span<const char> bytes);

// A property's data read as a length-prefixed string (length byte, characters)
// or as a terminated string; each must be followed by at least one zero byte
// inside the data. Raise PropertyListError otherwise.
std::string LengthPrefixedString(const Property& property);
std::string TerminatedString(const Property& property);

// A property's data read as one little-endian 32-bit word; raises
// PropertyListError unless the data is exactly four bytes.
uint32_t Word(const Property& property);

// What a host shows of a module from its property list.
struct ModuleDescription {
    std::string nameKey;      // the display name as a localisation key, "$$$/...=text"
    std::string displayName;  // the key's default text, after "="
    std::string matchName;
    std::string category;
};

// Reads the `name`, `eMNA` and `catg` properties; raises PropertyListError
// when one is missing or malformed.
ModuleDescription DescribeModule(const PropertyList& list);

}  // namespace barsandtone::hostkit
