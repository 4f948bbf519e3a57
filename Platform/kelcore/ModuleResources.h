#pragma once

#include <vector>

#include "PlatformExport.h"
#include "kelcore/UTF16String.h"

namespace kelcore::utility {

// Fills bytes with the resource of this name and type that the module carries,
// names and types compared without regard to letter case. Leaves bytes empty
// and answers false when the module has no such resource. moduleHandle is the
// module's handle: on Windows its HMODULE, on Linux its load address.
// [any thread]
PLATFORM_API bool GetBinaryFromModule(void* moduleHandle, const UTF16String& name,
                                      const UTF16String& type, std::vector<char>& bytes);

}  // namespace kelcore::utility
