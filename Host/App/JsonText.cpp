/*
 * Assembles JSON by joining pieces of text that are already JSON, so nesting is done by passing
 * one function's result to another as a value. Objects become "name: value" lines first and then
 * share the layout code of arrays, either a line each or all on one line.
 */
#include "App/JsonText.h"

#include <cstdio>

#include "App/ValidUtf8.h"
#include "Base/NumberText.h"

namespace barsandtone::app {
namespace {

// `lines` between `open` and `close`, a line each, two spaces past `indent`.
std::string Block(char open, const std::vector<std::string>& lines, std::string_view indent,
                  char close) {
    // Leaving early keeps an empty container on one line, as "{}" or "[]".
    if (lines.empty()) return {open, close};
    std::string text = {open, '\n'};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text.append(indent).append("  ").append(lines[i]).append(i + 1 < lines.size() ? ",\n"
                                                                                      : "\n");
    }
    // No line break follows the closing character, so a caller can put a comma after it.
    return text.append(indent) + close;
}

// `items` between `open` and `close`, separated by ", ".
std::string Line(char open, const std::vector<std::string>& items, char close) {
    std::string text(1, open);
    for (std::size_t i = 0; i < items.size(); ++i) text.append(i ? ", " : "").append(items[i]);
    return text + close;
}

std::vector<std::string> MemberLines(const JsonMembers& members) {
    std::vector<std::string> lines;
    // Names are escaped here but values go in untouched: a plain string must pass through
    // JsonString first. Repeated names are kept as they are.
    for (const auto& [name, value] : members) lines.push_back(JsonString(name) + ": " + value);
    return lines;
}

}  // namespace

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : ValidUtf8(text)) {
        // Where char is signed, a byte of a multibyte character is negative and would pass for a
        // control character below 0x20.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", u);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string JsonObject(const JsonMembers& members, std::string_view indent) {
    return Block('{', MemberLines(members), indent, '}');
}

std::string JsonArray(const std::vector<std::string>& items, std::string_view indent) {
    return Block('[', items, indent, ']');
}

std::string JsonObjectLine(const JsonMembers& members) {
    return Line('{', MemberLines(members), '}');
}

std::string JsonArrayLine(const std::vector<std::string>& items) {
    return Line('[', items, ']');
}

std::string JsonStringOrNull(const std::optional<std::string>& text) {
    return text ? JsonString(*text) : "null";
}

std::string JsonFixedOrNull(const std::optional<double>& value, int decimals) {
    return value ? FixedText(*value, decimals) : "null";
}

std::string JsonWholeOrNull(const std::optional<int64_t>& value) {
    return value ? std::to_string(*value) : "null";
}

}  // namespace barsandtone::app
