// A shared object is complete when its program headers and every segment
// they describe lie inside the file: the loader maps the segments, and a
// mapping past the file's end faults when touched.

#include <elf.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "HostKit/ModuleFileCheck.h"

namespace barsandtone::hostkit {
void RequireCompleteImage(std::string_view bytes, const std::filesystem::path& file) {
    const auto fail = [&](const std::string& why) {
        throw std::runtime_error(file.string() + ": " + why);
    };
    Elf64_Ehdr header;
    if (bytes.size() < sizeof header) fail("too short for an ELF header");
    std::memcpy(&header, bytes.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64) {
        fail("not a 64-bit ELF file");
    }
    if (header.e_phentsize != sizeof(Elf64_Phdr)) fail("program headers of an unknown size");
    if (!Inside(header.e_phoff, uint64_t{header.e_phnum} * sizeof(Elf64_Phdr), bytes.size())) {
        fail("truncated: its program headers end past the end of the file");
    }
    for (uint16_t i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        std::memcpy(&segment, bytes.data() + header.e_phoff + i * sizeof segment, sizeof segment);
        if (!Inside(segment.p_offset, segment.p_filesz, bytes.size())) {
            fail("truncated: segment " + std::to_string(i) + " ends past byte " +
                 std::to_string(bytes.size()) + ", the end of the file");
        }
    }
}

}  // namespace barsandtone::hostkit
