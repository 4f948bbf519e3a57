#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace barsandtone {

// The shortest text that reads back as the same number: 0.5, 24000, -300.
std::string ShortestText(double value);

// A count and its noun, singular for one: "1 channel", "6 channels".
std::string Counted(int64_t count, std::string_view noun);

}  // namespace barsandtone
