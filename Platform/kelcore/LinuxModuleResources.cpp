/*
 * Finds a binary resource in the ELF note segments of one loaded module. GetBinaryFromModule
 * converts the name and type to ASCII, then dl_iterate_phdr calls VisitModule until a module
 * contains the handle's address. The result travels back through the Search passed as context.
 */
#include <link.h>

#include <string>

#include "kelcore/ModuleResources.h"
#include "kelcore/ResourceNotes.h"

namespace kelcore::utility {
namespace {

// Resource types and names are ASCII; anything else matches no resource.
bool ToAscii(const UTF16String& text, std::string& ascii) {
    ascii.clear();
    for (char16_t c : text) {
        if (c > 0x7F) return false;
        ascii.push_back(static_cast<char>(c));
    }
    return true;
}

struct Search {
    const void* moduleHandle;
    std::string type;
    std::string name;
    // A null data pointer means no match, so an empty view with a non-null pointer still counts as
    // found.
    std::string_view found;
};

bool Contains(const dl_phdr_info& info, const void* address) {
    const auto target = reinterpret_cast<uintptr_t>(address);
    for (int i = 0; i < info.dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info.dlpi_phdr[i];
        const uintptr_t start = info.dlpi_addr + segment.p_vaddr;
        // The end is exclusive: a segment at 0x1000 of size 0x200 holds 0x11FF but not 0x1200.
        if (segment.p_type == PT_LOAD && target >= start && target - start < segment.p_memsz) {
            return true;
        }
    }
    return false;
}

// Walks the loaded module whose mapping holds the handle, note segment by note segment.
int VisitModule(dl_phdr_info* info, size_t, void* context) {
    auto& search = *static_cast<Search*>(context);
    // Returning 0 moves on to the next module; the 1 below ends the walk even without a match, as
    // the right module has been searched.
    if (!Contains(*info, search.moduleHandle)) return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_NOTE) continue;
        const std::string_view notes(
            reinterpret_cast<const char*>(info->dlpi_addr + segment.p_vaddr), segment.p_memsz);
        search.found = resources::FindResourceInNotes(notes, search.type, search.name);
        if (search.found.data() != nullptr) break;
    }
    return 1;
}

}  // namespace

bool GetBinaryFromModule(void* moduleHandle, const UTF16String& name, const UTF16String& type,
                         std::vector<char>& bytes) {
    // Cleared before the checks, so that every false answer leaves it empty.
    bytes.clear();
    Search search{moduleHandle, {}, {}, {}};
    if (moduleHandle == nullptr || !ToAscii(type, search.type) || !ToAscii(name, search.name)) {
        return false;
    }
    dl_iterate_phdr(VisitModule, &search);
    if (search.found.data() == nullptr) return false;
    bytes.assign(search.found.begin(), search.found.end());
    return true;
}

}  // namespace kelcore::utility
