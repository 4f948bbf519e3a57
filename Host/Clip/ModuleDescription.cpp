/*
 * Turns a module's property list into plain text fields and version numbers without loading the
 * module. ReadModuleDescription takes the resource from the file, ParseModuleDescription parses
 * the bytes and translates list errors into HostError, and Describe picks the fields out.
 */
#include "Clip/ModuleDescription.h"

#include "Base/HostErrors.h"
#include "HostKit/ModuleResourceFile.h"
#include "HostKit/PropertyList.h"
#include "kelcore/Localizer.h"
#include "kelcore/UTF16ToUTF8.h"

namespace barsandtone::clip {
namespace {

ModuleDescription Describe(const hostkit::PropertyList& list) {
    const hostkit::ModuleDescription named = hostkit::DescribeModule(list);
    ModuleDescription description;
    // Shown as the host's localizer shows the key, as a host lists the module.
    description.displayName =
        kelcore::utility::UTF16ToUTF8(kelcore::config::Localizer::Get().Localize(named.nameKey));
    // Without "=", find gives npos and substr keeps the whole key; "a=b" gives "a".
    description.nameKey = named.nameKey.substr(0, named.nameKey.find('='));
    description.matchName = named.matchName;
    description.category = named.category;
    const hostkit::Property* kind = list.Find(hostkit::FourCharCode("kind"));
    // A kind that is absent or not four bytes long leaves the field empty instead of failing.
    if (kind != nullptr && kind->data.size() == 4) {
        description.kind = FourCharacterCode(hostkit::Word(*kind));
    }
    if (const hostkit::Property* code = list.Find(hostkit::FourCharCode("8664"))) {
        description.entryPoint = hostkit::TerminatedString(*code);
    }
    // Versions come out in this order, whatever the list's own order; an absent one is left out,
    // so an index does not tell which version it is.
    for (const char* key : {"ePVR", "eSVR", "eVER"}) {
        const hostkit::Property* version = list.Find(hostkit::FourCharCode(key));
        if (version != nullptr && version->data.size() == 4) {
            description.versions.push_back({key, hostkit::Word(*version)});
        }
    }
    return description;
}

}  // namespace

std::string FourCharacterCode(uint32_t code) {
    std::string text = hostkit::FourCharText(code);
    for (char& c : text) {
        // Where char is signed, bytes from 0x80 up are negative and fall under the first test;
        // where it is unsigned, the second catches them.
        if (c < 0x20 || c >= 0x7F) c = '?';
    }
    return text;
}

ModuleDescription ParseModuleDescription(std::span<const char> propertyList) {
    try {
        return Describe(hostkit::ParsePropertyList(propertyList));
    } catch (const hostkit::PropertyListError& error) {
        throw HostError(std::string("the module's property list is malformed: ") + error.what());
    }
}

std::optional<ModuleDescription> ReadModuleDescription(const std::filesystem::path& moduleFile) {
    const auto bytes = hostkit::ReadModuleResource(moduleFile, "PIPL", "16000");
    if (!bytes) return std::nullopt;
    return ParseModuleDescription(*bytes);
}

}  // namespace barsandtone::clip
