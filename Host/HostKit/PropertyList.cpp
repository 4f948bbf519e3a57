/*
 * Turns the bytes of a property list into Property records and reads typed values from them.
 * ParsePropertyList checks only the framing and copies each property's data, so the list does not
 * depend on the input bytes afterwards. What the data means is checked later, when DescribeModule
 * or another caller asks for a string or a word.
 */
#include "HostKit/PropertyList.h"

#include <algorithm>
#include <cstring>

namespace barsandtone::hostkit {
namespace {

constexpr std::size_t kHeaderSize = 10;
constexpr std::size_t kPropertyHeaderSize = 16;

template <class T>
T ReadLittleEndian(std::span<const char> bytes, std::size_t offset) {
    T value = 0;
    // Runs from the last byte to the first, so 04 03 02 01 gives 0x01020304. The caller must have
    // checked that sizeof(T) bytes lie at offset. The cast to uint8_t stops a char above 0x7F from
    // being sign-extended into the higher bytes.
    for (std::size_t i = sizeof(T); i-- > 0;) {
        value = static_cast<T>(value << 8 | static_cast<uint8_t>(bytes[offset + i]));
    }
    return value;
}

std::string Named(const Property& property) {
    return "property '" + FourCharText(property.key) + "'";
}

// The characters up to the zero byte that must end them inside the data.
std::string ZeroEnded(const Property& property, std::size_t from, std::size_t length) {
    const std::vector<char>& data = property.data;
    // The string needs length + 1 bytes, the last one zero. With 8 bytes of data and from = 1, a
    // length of 6 puts the zero at index 7, while a length of 7 is refused.
    if (from > data.size() || data.size() - from <= length || data[from + length] != '\0') {
        throw PropertyListError(Named(property) + " holds no zero-ended string");
    }
    return std::string(data.data() + from, length);
}

const Property& Required(const PropertyList& list, std::string_view key) {
    const Property* property = list.Find(FourCharCode(key));
    if (property == nullptr) {
        throw PropertyListError("the property list has no '" + std::string(key) + "' property");
    }
    return *property;
}

}  // namespace

std::string FourCharText(uint32_t code) {
    std::string text(4, ' ');
    // The highest byte comes first: 0x6E616D65 gives "name".
    for (int i = 0; i < 4; ++i) text[i] = static_cast<char>(code >> (24 - 8 * i));
    return text;
}

const Property* PropertyList::Find(uint32_t key) const {
    const auto found = std::find_if(properties.begin(), properties.end(),
                                    [key](const Property& p) { return p.key == key; });
    // The pointer refers into properties, so it is valid only while that vector lives unchanged.
    return found != properties.end() ? &*found : nullptr;
}

PropertyList ParsePropertyList(std::span<const char> bytes) {
    if (bytes.size() < kHeaderSize)
        throw PropertyListError("the property list header is cut short");
    PropertyList list;
    list.formatWord = ReadLittleEndian<uint16_t>(bytes, 0);
    list.version = ReadLittleEndian<uint32_t>(bytes, 2);
    const uint32_t count = ReadLittleEndian<uint32_t>(bytes, 6);
    std::size_t offset = kHeaderSize;
    // The count is not trusted for reserving: each property must prove itself in the bytes.
    for (uint32_t index = 0; index < count; ++index) {
        const std::string which = "property " + std::to_string(index + 1);
        // offset never exceeds bytes.size(), because each advance follows a check like this one;
        // the subtraction therefore cannot wrap.
        if (bytes.size() - offset < kPropertyHeaderSize) {
            throw PropertyListError(which + " is cut short");
        }
        Property property;
        property.vendor = ReadLittleEndian<uint32_t>(bytes, offset);
        // Read as a little-endian integer, the key appears reversed in the file: the bytes "eman"
        // match FourCharCode("name").
        property.key = ReadLittleEndian<uint32_t>(bytes, offset + 4);
        property.identifier = ReadLittleEndian<uint32_t>(bytes, offset + 8);
        const uint32_t length = ReadLittleEndian<uint32_t>(bytes, offset + 12);
        offset += kPropertyHeaderSize;
        // Strings are padded to meet this: "Bars" takes a length byte, four characters and a zero,
        // six bytes in all, so its data fills eight.
        if (length % 4 != 0) {
            throw PropertyListError(which + " has a data length that is not a multiple of 4");
        }
        if (bytes.size() - offset < length) throw PropertyListError(which + "'s data is cut short");
        property.data.assign(bytes.begin() + offset, bytes.begin() + offset + length);
        offset += length;
        list.properties.push_back(std::move(property));
    }
    if (offset != bytes.size()) {
        throw PropertyListError("the property list is followed by " +
                                std::to_string(bytes.size() - offset) + " stray bytes");
    }
    return list;
}

std::string LengthPrefixedString(const Property& property) {
    if (property.data.empty()) throw PropertyListError(Named(property) + " is empty");
    // The length byte is unsigned, so lengths from 128 to 255 stay positive.
    return ZeroEnded(property, 1, static_cast<uint8_t>(property.data[0]));
}

std::string TerminatedString(const Property& property) {
    const auto zero = std::find(property.data.begin(), property.data.end(), '\0');
    // Without a zero byte the length equals the data's size, which ZeroEnded refuses.
    return ZeroEnded(property, 0, static_cast<std::size_t>(zero - property.data.begin()));
}

uint32_t Word(const Property& property) {
    if (property.data.size() != 4) throw PropertyListError(Named(property) + " is not one word");
    return ReadLittleEndian<uint32_t>(property.data, 0);
}

ModuleDescription DescribeModule(const PropertyList& list) {
    ModuleDescription description;
    description.nameKey = LengthPrefixedString(Required(list, "name"));
    const std::size_t equals = description.nameKey.find('=');
    // Only the first '=' splits the key: "$$$/A=B=C" shows "B=C".
    description.displayName =
        equals != std::string::npos ? description.nameKey.substr(equals + 1) : description.nameKey;
    description.matchName = LengthPrefixedString(Required(list, "eMNA"));
    description.category = LengthPrefixedString(Required(list, "catg"));
    return description;
}

}  // namespace barsandtone::hostkit
