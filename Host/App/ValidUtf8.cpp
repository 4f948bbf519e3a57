/*
 * Makes untrusted bytes printable in two stages: ValidUtf8 repairs the encoding, then TerminalText
 * escapes the control characters in the repaired text. Both walk the text by index, and Utf8Length
 * decides for ValidUtf8 how far each step goes.
 */
#include "App/ValidUtf8.h"

#include <cstddef>
#include <cstdio>

namespace barsandtone::app {
namespace {

// The length of the well-formed UTF-8 sequence at text[at], or 0.
std::size_t Utf8Length(std::string_view text, std::size_t at) {
    // Plain char may be signed, and bytes from 0x80 up would then compare as negative numbers.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // F0 8F BF BF would spell U+FFFF, which fits in three bytes.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    // Must come before the reads below, which would otherwise run past the end when the text stops
    // in mid-sequence.
    if (at + length > text.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    }
    return length;
}

}  // namespace

std::string ValidUtf8(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8Length(text, at);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so a valid character right after a broken lead survives:
            // E2 41 becomes U+FFFD and "A".
            ++at;
        } else {
            out.append(text.substr(at, length));
            at += length;
        }
    }
    return out;
}

std::string TerminalText(std::string_view text) {
    // After this step 0xC2 can only be a lead byte, which lets the loop recognise C1 controls by
    // it.
    const std::string valid = ValidUtf8(text);
    std::string out;
    for (std::size_t at = 0; at < valid.size(); ++at) {
        const auto byte = static_cast<unsigned char>(valid[at]);
        char escaped[8];
        if (byte < 0x20 || byte == 0x7F) {
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else if (byte == 0xC2 && at + 1 < valid.size() &&
                   static_cast<unsigned char>(valid[at + 1]) <= 0x9F) {
            // U+0080 to U+009F, the C1 controls, as two bytes in UTF-8.
            std::snprintf(escaped, sizeof escaped, "\\u%04x",
                          static_cast<unsigned char>(valid[at + 1]));
            out += escaped;
            ++at;
        } else {
            out += valid[at];
        }
    }
    return out;
}

}  // namespace barsandtone::app
