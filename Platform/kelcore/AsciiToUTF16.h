#pragma once

#include <cstddef>
#include <string_view>

#include "PlatformExport.h"
#include "kelcore/UTF16String.h"

namespace kelcore::utility {

// The same text as a wide string, one UTF-16 unit per byte. Meant for ASCII;
// other bytes keep their value (read as Latin-1). [any thread]
PLATFORM_API UTF16String AsciiToUTF16(const char* text, std::size_t length);

inline UTF16String AsciiToUTF16(std::string_view text) {
    return AsciiToUTF16(text.data(), text.size());
}

}  // namespace kelcore::utility
