/*
 * Walks a run of ELF notes in memory and returns a view of the payload of the first note whose
 * owner, note type, resource type and name all match. Nothing is copied, so the result lives only
 * as long as the bytes behind notes. Sizes read from the data are checked against what remains
 * before they slice anything.
 */
#include "kelcore/ResourceNotes.h"

#include <cstring>

namespace kelcore::resources {
namespace {

// Copies through memcpy because the address may be unaligned. The caller must have checked that
// four bytes remain.
uint32_t ReadWord(std::string_view bytes, std::size_t offset) {
    uint32_t value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// Rounds up to a multiple of 4: 7 becomes 8, 8 stays 8.
std::size_t Padded(std::size_t size) {
    return (size + 3) & ~std::size_t{3};
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

std::string_view FindResourceInNotes(std::string_view notes, std::string_view type,
                                     std::string_view name) noexcept {
    std::size_t offset = 0;
    while (offset <= notes.size() && notes.size() - offset >= 12) {
        const std::size_t nameSize = ReadWord(notes, offset);
        const std::size_t descSize = ReadWord(notes, offset + 4);
        const uint32_t noteType = ReadWord(notes, offset + 8);
        const std::size_t ownerAt = offset + 12;
        const std::size_t descAt = ownerAt + Padded(nameSize);
        // Bounding the raw sizes first rules out a descAt that wrapped where size_t has 32 bits.
        if (nameSize > notes.size() || descSize > notes.size() || descAt > notes.size() ||
            notes.size() - descAt < descSize) {
            break;
        }
        const std::string_view desc = notes.substr(descAt, descSize);
        if (noteType == kNoteType && notes.substr(ownerAt, nameSize) == kNoteOwner &&
            desc.size() >= 8) {
            const std::size_t typeLength = ReadWord(desc, 0);
            const std::size_t nameLength = ReadWord(desc, 4);
            // Subtracting avoids overflow: a 20-byte descriptor with typeLength 4 allows a
            // nameLength of at most 8.
            if (typeLength <= desc.size() - 8 && nameLength <= desc.size() - 8 - typeLength &&
                SameIgnoringCase(desc.substr(8, typeLength), type) &&
                SameIgnoringCase(desc.substr(8 + typeLength, nameLength), name)) {
                // A resource of zero bytes still has a non-null data(), unlike the not-found
                // result.
                return desc.substr(8 + typeLength + nameLength);
            }
        }
        // Padding may carry offset past the end, hence the loop's first test.
        offset = descAt + Padded(descSize);
    }
    return {};
}

}  // namespace kelcore::resources
