#pragma once

#include <string_view>

namespace barsandtone {

// The --help text of a command; the program's own for "" or an unknown name.
std::string_view UsageText(std::string_view command);

}  // namespace barsandtone
