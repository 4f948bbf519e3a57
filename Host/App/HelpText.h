#pragma once

#include <string>
#include <string_view>

namespace barsandtone::app {

// One option of a command's help: "  --codec NAME" and its text, wrapped to
// 80 columns with every line of the text starting at column 26, as the
// typed help texts lay them out. A name too long for its column gets a line
// of its own.
std::string OptionHelp(std::string_view option, std::string_view text);

// `head`, then `text` wrapped to 80 columns, each line of it from `column`
// (head gets a line of its own when it reaches that far).
std::string HangingText(std::string_view head, std::string_view text, std::size_t column);

}  // namespace barsandtone::app
