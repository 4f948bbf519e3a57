#pragma once

#include <string>

namespace barsandtone {

// The shortest text that reads back as the same number: 0.5, 24000, -300.
std::string ShortestText(double value);

}  // namespace barsandtone
