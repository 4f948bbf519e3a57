/*
 * Widens text byte by byte, without decoding it.
 */
#include "kelcore/AsciiToUTF16.h"

namespace kelcore::utility {

UTF16String AsciiToUTF16(const char* text, std::size_t length) {
    UTF16String wide(length, u'\0');
    for (std::size_t i = 0; i < length; ++i) {
        // Without the unsigned step, a signed char 0xE9 would become 0xFFE9.
        wide[i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
    }
    return wide;
}

}  // namespace kelcore::utility
