#pragma once

#include <string>

#include "PlatformExport.h"
#include "kelcore/UTF16String.h"

namespace kelcore::utility {

// The text in UTF-8, for narrow interfaces such as exception descriptions. An
// unpaired surrogate becomes U+FFFD. [any thread]
PLATFORM_API std::string UTF16ToUTF8(const UTF16String& text);

}  // namespace kelcore::utility
