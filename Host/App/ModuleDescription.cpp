/*
 * Reads a module file's property list and prints the fields that describe the module.
 * SplitProperties checks the list's structure and cuts it into keys and views of their data,
 * ParseModuleDescription picks out the keys it knows, and PrintModuleDescription loads the bytes
 * and prints the result. The views point into the loaded bytes, which must therefore stay alive
 * while the list is parsed. A malformed list raises HostError before anything is printed.
 */
#include "ModuleDescription.h"

#include <cstdio>
#include <cstring>

#include "HostErrors.h"
#include "HostKit/ModuleResourceFile.h"

namespace barsandtone {
namespace {

constexpr std::size_t kHeaderBytes = 10;     // format word, version, property count
constexpr std::size_t kPropertyHeader = 16;  // vendor, key, identifier, data length

[[noreturn]] void Malformed(const std::string& why) {
    throw HostError("the module's property list is malformed: " + why);
}

// Little-endian: the loop starts at the highest byte, so 01 02 00 00 reads as 0x0201, or 513.
// Nothing is checked here; the caller makes sure that four bytes follow `at`.
uint32_t ReadUint32(std::span<const char> bytes, std::size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

struct Property {
    std::string key;
    std::span<const char> data;
};

// Throughout the loop `at` stays at or below the size of the list, so the unsigned subtractions
// below cannot wrap. A property with 4 bytes of data moves `at` on by 20, from 10 to 30 for the
// first one.
std::vector<Property> SplitProperties(std::span<const char> bytes) {
    if (bytes.size() < kHeaderBytes) Malformed("shorter than its header");
    const uint32_t count = ReadUint32(bytes, 6);
    std::vector<Property> properties;
    std::size_t at = kHeaderBytes;
    for (uint32_t i = 0; i < count; ++i) {
        if (bytes.size() - at < kPropertyHeader)
            Malformed("property " + std::to_string(i) + " is cut off");
        const uint32_t length = ReadUint32(bytes, at + 12);
        // The length is compared with what remains rather than added to `at`, so a huge value in
        // the file is refused instead of reaching past the end.
        if (length % 4 != 0 || bytes.size() - at - kPropertyHeader < length) {
            Malformed("property " + std::to_string(i) + " has a bad data length");
        }
        properties.push_back({FourCharacterCode(ReadUint32(bytes, at + 4)),
                              bytes.subspan(at + kPropertyHeader, length)});
        at += kPropertyHeader + length;
    }
    if (at != bytes.size()) Malformed("bytes follow the last property");
    return properties;
}

// A length byte, the characters, then at least one zero byte.
std::string LengthPrefixed(const Property& property) {
    const std::span<const char> data = property.data;
    const std::size_t length = data.empty() ? 0 : static_cast<uint8_t>(data[0]);
    // The 2 stands for the length byte and the closing zero: a string of 5 characters needs at
    // least 7 bytes of data. Empty data counts as length 0 and is refused too.
    if (data.size() < length + 2) Malformed("the string of `" + property.key + "` is cut off");
    return std::string(data.data() + 1, length);
}

// The text ends at the first zero byte, and what follows it is ignored. The search is bounded by
// the data, so it cannot run on into the next property.
std::string Terminated(const Property& property) {
    const std::span<const char> data = property.data;
    const void* end = std::memchr(data.data(), 0, data.size());
    if (end == nullptr) Malformed("the text of `" + property.key + "` has no end");
    return std::string(data.data(), static_cast<const char*>(end));
}

}  // namespace

// The highest byte comes first: 0x6E616D65 gives "name". As ReadUint32 is little-endian, the file
// holds those letters in reverse. Unprintable bytes become '?', so the result is four characters
// that can be printed.
std::string FourCharacterCode(uint32_t code) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto c = static_cast<char>((code >> shift) & 0xFF);
        text += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return text;
}

ModuleDescription ParseModuleDescription(std::span<const char> propertyList) {
    ModuleDescription description;
    for (const Property& property : SplitProperties(propertyList)) {
        const std::string& key = property.key;
        if (key == "name") {
            const std::string text = LengthPrefixed(property);
            const auto equals = text.find('=');
            // The text is split at the first '='. Without one, `equals` is npos, substr takes the
            // whole text, and key and display name are the same.
            description.nameKey = text.substr(0, equals);
            description.displayName = equals == std::string::npos ? text : text.substr(equals + 1);
        } else if (key == "eMNA") {
            description.matchName = LengthPrefixed(property);
        } else if (key == "catg") {
            description.category = LengthPrefixed(property);
        } else if (key == "kind" && property.data.size() == 4) {
            description.kind = FourCharacterCode(ReadUint32(property.data, 0));
        } else if (key == "8664") {
            description.entryPoint = Terminated(property);
        } else if ((key == "ePVR" || key == "eSVR" || key == "eVER") && property.data.size() == 4) {
            description.versions.push_back({key, ReadUint32(property.data, 0)});
        }
    }
    if (description.displayName.empty()) Malformed("it names no display name (`name`)");
    return description;
}

void PrintModuleDescription(const std::filesystem::path& moduleFile) {
    const auto bytes = hostkit::ReadModuleResource(moduleFile, "PIPL", "16000");
    // A file without the resource is a normal outcome, reported on stdout; only a list that is
    // present but malformed raises.
    if (!bytes) {
        std::printf("Description: the module file carries no property list (PIPL 16000)\n");
        return;
    }
    const ModuleDescription description = ParseModuleDescription(*bytes);
    std::printf("Display name: %s (key %s)\n", description.displayName.c_str(),
                description.nameKey.c_str());
    std::printf("Match name: %s\n", description.matchName.c_str());
    std::printf("Category: %s\n", description.category.c_str());
    std::printf("Kind: %s%s\n", description.kind.c_str(),
                description.kind == "IMPT" ? " (importer)" : "");
    if (!description.entryPoint.empty()) {
        std::printf("Entry point named: %s\n", description.entryPoint.c_str());
    }
    for (const ModuleDescription::Version& version : description.versions) {
        std::printf("Version field %s: 0x%08X\n", version.key.c_str(),
                    static_cast<unsigned>(version.value));
    }
}

}  // namespace barsandtone
