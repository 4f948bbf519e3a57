#pragma once

#include <string>

#include "kelcore/SmallBlockAllocator.h"

namespace kelcore {

// The host's wide string: UTF-16 text with small-block storage, used for every
// name and text handed to the host's UI libraries.
using UTF16String =
    std::basic_string<char16_t, std::char_traits<char16_t>, SmallBlockAllocator<char16_t>>;

}  // namespace kelcore
