/*
 * Writes numbers as text for messages, independent of the locale's decimal sign.
 */
#include "Base/NumberText.h"

#include <array>
#include <charconv>

namespace barsandtone {

std::string ShortestText(double value) {
    std::array<char, 32> text{};
    // The longest shortest form of a double takes 24 characters, so 32 suffice.
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), result.ptr);
}

std::string Counted(int64_t count, std::string_view noun) {
    return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

}  // namespace barsandtone
