#pragma once

#include <string>
#include <string_view>

namespace barsandtone::app {

// One option of a command's help: "  --codec NAME" and its text, wrapped to
// 80 columns with every line of the text starting at column 26, as the
// typed help texts lay them out. A name too long for its column gets a line
// of its own.
std::string OptionHelp(std::string_view option, std::string_view text);

}  // namespace barsandtone::app
