/*
 * Builds the parts of a message that suggest or list names. DidYouMean goes over the known names
 * twice with EditDistance, first for the smallest distance and then to gather the names at that
 * distance, so ties are all offered in list order.
 */
#include "Base/Suggestions.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace barsandtone {

std::size_t EditDistance(std::string_view a, std::string_view b) {
    // One row of the classic table at a time: row[j] is the distance between
    // the first i characters of a and the first j of b.
    std::vector<std::size_t> row(b.size() + 1);
    // Row zero: from an empty text, the first j characters of b take j insertions.
    std::iota(row.begin(), row.end(), std::size_t{0});
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // Saved before it is overwritten, because the next column needs it as its diagonal.
            const std::size_t above = row[j];
            row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string DidYouMean(std::string_view typed, std::span<const std::string> known) {
    constexpr std::size_t kFarthest = 2;
    // Starts one past the limit, so an empty list also ends in "".
    std::size_t nearest = kFarthest + 1;
    for (const std::string& name : known) nearest = std::min(nearest, EditDistance(typed, name));
    if (nearest > kFarthest) return "";
    std::string text = "; did you mean ";
    bool first = true;
    for (const std::string& name : known) {
        if (EditDistance(typed, name) != nearest) continue;
        if (!first) text += " or ";
        text += name;
        first = false;
    }
    return text + "?";
}

std::string NameList(std::span<const std::string> names, std::string_view lastJoin) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? lastJoin : ", ";
        text += names[i];
    }
    return text;
}

}  // namespace barsandtone
