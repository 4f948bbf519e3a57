// A DLL is complete when its headers, its section table and the raw data of
// every section lie inside the file.

#include <windows.h>

#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>

#include "HostKit/ModuleFileCheck.h"

namespace barsandtone::hostkit {
void RequireCompleteImage(std::string_view bytes, const std::filesystem::path& file) {
    const auto fail = [&](const std::string& why) {
        throw std::runtime_error(file.string() + ": " + why);
    };
    // Each header is copied out only after its range is checked; memcpy also spares the file
    // offsets any alignment requirement.
    const auto read = [&](auto& record, uint64_t offset) {
        if (!Inside(offset, sizeof record, bytes.size())) {
            fail("truncated: its headers end past the end of the file");
        }
        std::memcpy(&record, bytes.data() + offset, sizeof record);
    };
    IMAGE_DOS_HEADER dos;
    read(dos, 0);
    // e_lfanew is signed. A negative value would turn into a huge offset in the cast below and be
    // reported as truncation.
    if (dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew < 0) fail("not a PE file");
    IMAGE_NT_HEADERS64 nt;
    read(nt, static_cast<uint64_t>(dos.e_lfanew));
    if (nt.Signature != IMAGE_NT_SIGNATURE ||
        nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
        fail("not a 64-bit PE file");
    }
    if (nt.OptionalHeader.SizeOfHeaders > bytes.size()) {
        fail("truncated: its headers end past the end of the file");
    }
    // The section table follows the optional header, whose length the file states itself, so
    // sizeof nt cannot stand in for it. With e_lfanew 128 and an optional header of 240 bytes, the
    // table starts at 128 + 4 + 20 + 240 = 392.
    const uint64_t sections = static_cast<uint64_t>(dos.e_lfanew) + sizeof nt.Signature +
                              sizeof nt.FileHeader + nt.FileHeader.SizeOfOptionalHeader;
    for (WORD i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
        IMAGE_SECTION_HEADER section;
        read(section, sections + i * uint64_t{sizeof section});
        // A section with no raw data passes when its pointer is zero.
        if (!Inside(section.PointerToRawData, section.SizeOfRawData, bytes.size())) {
            fail("truncated: section " + std::to_string(i) + " ends past byte " +
                 std::to_string(bytes.size()) + ", the end of the file");
        }
    }
}

}  // namespace barsandtone::hostkit
