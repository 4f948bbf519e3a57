#include "Base/NumberText.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace barsandtone {
namespace {

// `value` printed by `format`, which takes the decimals and then the value.
std::string Printed(const char* format, int decimals, double value) {
    const int length = std::snprintf(nullptr, 0, format, decimals, value);
    std::string text(static_cast<std::size_t>(length), '\0');
    std::snprintf(text.data(), text.size() + 1, format, decimals, value);
    return text;
}

// Whether printed digits are zeros alone: the value rounded to zero. A sign
// before them would then tell only which side of zero it came from.
bool RoundedToZero(std::string_view digits) {
    return !digits.empty() && digits.find_first_not_of("0.") == std::string_view::npos;
}

}  // namespace

std::string ShortestText(double value) {
    std::array<char, 32> text{};
    // The longest shortest form of a double takes 24 characters, so 32 suffice.
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), result.ptr);
}

std::string FixedText(double value, int decimals) {
    std::string text = Printed("%.*f", decimals, value);
    if (text.front() == '-' && RoundedToZero(std::string_view(text).substr(1))) text.erase(0, 1);
    return text;
}

std::string SignedFixedText(double value, int decimals) {
    std::string text = Printed("%+.*f", decimals, value);
    if (RoundedToZero(std::string_view(text).substr(1))) text.front() = '+';
    return text;
}

std::string Counted(int64_t count, std::string_view noun) {
    return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

}  // namespace barsandtone
