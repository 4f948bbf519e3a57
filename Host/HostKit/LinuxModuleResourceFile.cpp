// A Linux module file carries its resources as ELF notes: read the file's
// program headers and search each note segment.

#include <elf.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "HostKit/ModuleFileCheck.h"
#include "HostKit/ModuleResourceFile.h"
#include "kelcore/ResourceNotes.h"

namespace barsandtone::hostkit {
namespace {

template <class T>
T ReadAt(const std::string& bytes, std::size_t offset, const std::filesystem::path& file) {
    // Testing offset first keeps the subtraction from wrapping. In a file of 100 bytes, a 64-byte
    // header fits at offset 36 but not at 37.
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) {
        throw std::runtime_error("module file " + file.string() + " is truncated");
    }
    T value;
    // Copied rather than cast, because a file offset need not be aligned for T.
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

}  // namespace

std::optional<std::vector<char>> ReadModuleResource(const std::filesystem::path& moduleFile,
                                                    std::string_view type, std::string_view name) {
    const std::string bytes = ReadModuleFileBytes(moduleFile);
    const auto header = ReadAt<Elf64_Ehdr>(bytes, 0, moduleFile);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64) {
        throw std::runtime_error(moduleFile.string() + " is not a 64-bit ELF module");
    }
    for (std::size_t i = 0; i < header.e_phnum; ++i) {
        const auto segment =
            ReadAt<Elf64_Phdr>(bytes, header.e_phoff + i * sizeof(Elf64_Phdr), moduleFile);
        // A file may have several note segments, so a segment without the resource does not end
        // the search.
        if (segment.p_type != PT_NOTE) continue;
        if (segment.p_offset > bytes.size() || bytes.size() - segment.p_offset < segment.p_filesz) {
            throw std::runtime_error("module file " + moduleFile.string() + " is truncated");
        }
        const std::string_view notes(bytes.data() + segment.p_offset, segment.p_filesz);
        const std::string_view found = kelcore::resources::FindResourceInNotes(notes, type, name);
        // Absence is told by a null data pointer, not by an empty view, so a found resource of
        // zero length gives an empty vector instead of nullopt. The bytes are copied because the
        // file buffer ends with this call.
        if (found.data() != nullptr) return std::vector<char>(found.begin(), found.end());
    }
    return std::nullopt;
}

}  // namespace barsandtone::hostkit
