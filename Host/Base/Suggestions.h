#pragma once

#include <span>
#include <string>
#include <string_view>

namespace barsandtone {

// The number of single-character insertions, deletions and substitutions that
// turn one text into the other.
std::size_t EditDistance(std::string_view a, std::string_view b);

// "; did you mean --channels?" for the known names nearest to what was typed
// (at most two edits away, the nearest ones only); "" when none is that near.
std::string DidYouMean(std::string_view typed, std::span<const std::string> known);

// The names in a sentence: "a, b or c" with lastJoin " or ", "a, b, c" with ", ".
std::string NameList(std::span<const std::string> names, std::string_view lastJoin);

}  // namespace barsandtone
