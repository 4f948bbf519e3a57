/*
 * Converts UTF-16 to UTF-8 in one pass, joining surrogate pairs into one code point before
 * encoding it.
 */
#include "kelcore/UTF16ToUTF8.h"

namespace kelcore::utility {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Picks the shortest form for the code point: U+00E9 falls below 0x800 and becomes C3 A9. Expects
// a value that is no surrogate, which the caller ensures.
void AppendUTF8(std::string& out, char32_t code) {
    auto byte = [&out](char32_t bits) { out.push_back(static_cast<char>(bits)); };
    if (code < 0x80) {
        byte(code);
    } else if (code < 0x800) {
        byte(0xC0 | (code >> 6));
        byte(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        byte(0xE0 | (code >> 12));
        byte(0x80 | ((code >> 6) & 0x3F));
        byte(0x80 | (code & 0x3F));
    } else {
        byte(0xF0 | (code >> 18));
        byte(0x80 | ((code >> 12) & 0x3F));
        byte(0x80 | ((code >> 6) & 0x3F));
        byte(0x80 | (code & 0x3F));
    }
}

}  // namespace

std::string UTF16ToUTF8(const UTF16String& text) {
    std::string out;
    // A lower bound: each unit yields at least one byte on average, and non-ASCII text may grow
    // the string further.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            AppendUTF8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            // Skips the low half, which would otherwise count as unpaired.
            ++i;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            AppendUTF8(out, kReplacementCharacter);
        } else {
            AppendUTF8(out, unit);
        }
    }
    return out;
}

}  // namespace kelcore::utility
