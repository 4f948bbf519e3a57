#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace barsandtone::app {

// JSON as the reports write it: each value is made as text and these place
// it, so that every report escapes and lays out alike.

// `text` as a JSON string: '"' and '\' escaped by a backslash, the control
// characters U+0000 to U+001F as \u00xx, each byte that is no part of
// well-formed UTF-8 as U+FFFD (ValidUtf8); every other character, DEL and
// those past ASCII among them, as it is, as JSON allows.
std::string JsonString(std::string_view text);

// An object's members in order: each name and the JSON text of its value.
using JsonMembers = std::vector<std::pair<std::string, std::string>>;

// An object a member a line, each indented two spaces past `indent` and the
// closing brace at `indent` (the opening one stands where the caller puts it);
// "{}" with no members.
std::string JsonObject(const JsonMembers& members, std::string_view indent);

// An array laid out as JsonObject lays out an object; "[]" with no items.
std::string JsonArray(const std::vector<std::string>& items, std::string_view indent);

// The same on one line: {"y": 1.0, "cb": 2.5} and [1, 2].
std::string JsonObjectLine(const JsonMembers& members);
std::string JsonArrayLine(const std::vector<std::string>& items);

// Values that may be missing, null for none: a string, a number with
// `decimals` digits after the point (FixedText), a whole number.
std::string JsonStringOrNull(const std::optional<std::string>& text);
std::string JsonFixedOrNull(const std::optional<double>& value, int decimals);
std::string JsonWholeOrNull(const std::optional<int64_t>& value);

}  // namespace barsandtone::app
