#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace barsandtone::clip {

// What a host learns of a module from its property list ("PIPL" 16000) before
// it loads the module.
struct ModuleDescription {
    std::string displayName;  // the localised text of the `name` key
    std::string nameKey;      // the localisation key itself, before "="
    std::string matchName;    // `eMNA`
    std::string category;     // `catg`
    std::string kind;         // `kind`, a four-character code: IMPT for an importer
    std::string entryPoint;   // the code properties' entry-point name
    struct Version {
        std::string key;  // `ePVR`, `eSVR` or `eVER`
        uint32_t value;   // the four bytes as a little-endian number
    };
    std::vector<Version> versions;
};

// A four-character code, first character in the most significant byte, as
// text; bytes that are not printable show as "?".
std::string FourCharacterCode(uint32_t code);

// Reads the property list's bytes. Raises HostError when they are not a
// well-formed list or lack the display name, match name or category.
ModuleDescription ParseModuleDescription(std::span<const char> propertyList);

// What the module file's property list says, read from the file without
// running the module; empty when the file carries none. Raises HostError
// when the list is malformed, and what ReadModuleResource raises.
std::optional<ModuleDescription> ReadModuleDescription(const std::filesystem::path& moduleFile);

}  // namespace barsandtone::clip
