#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace barsandtone {

// The shortest text that reads back as the same number: 0.5, 24000, -300.
std::string ShortestText(double value);

// `value` with `decimals` digits after the point, rounded as printf rounds.
// What rounds to zero is written without a sign: "0.00", never "-0.00".
std::string FixedText(double value, int decimals);

// The same with its sign always written: "+1.50", "-0.25"; zero as "+0.00".
std::string SignedFixedText(double value, int decimals);

// A count and its noun, singular for one: "1 channel", "6 channels".
std::string Counted(int64_t count, std::string_view noun);

}  // namespace barsandtone
