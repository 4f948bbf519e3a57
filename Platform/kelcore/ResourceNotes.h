#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "PlatformExport.h"

// How a Linux module file carries its resources: one ELF note per resource in
// an allocated note section, so the loader maps them with the module and a
// host can read them from the file without running the module's code.
//
// Note layout (ELF note, 4-byte aligned): namesz, descsz, type (32-bit each),
// the owner name "ORVRES\0" padded to 8, then the descriptor: the resource
// type's length and the resource name's length (32-bit each), the type's
// characters, the name's characters and the resource bytes. The descriptor
// is padded to a multiple of 4; descsz counts it without the padding.
namespace kelcore::resources {

inline constexpr std::string_view kNoteOwner{"ORVRES\0", 7};
inline constexpr uint32_t kNoteType = 0x4F525652;  // "ORVR"

// Finds the resource of this type and name (ASCII letters compared without
// regard to case) in a run of notes. Answers its bytes, or an empty view with a
// null data() when the run holds no such resource. Malformed notes end the walk.
PLATFORM_API std::string_view FindResourceInNotes(std::string_view notes, std::string_view type,
                                                  std::string_view name) noexcept;

}  // namespace kelcore::resources
