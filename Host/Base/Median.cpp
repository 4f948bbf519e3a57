/*
 * Both medians take their values by copy, so reordering them leaves the caller's vector untouched.
 */
#include "Base/Median.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace barsandtone {

double Median(std::vector<double> values) {
    if (values.empty()) return std::numeric_limits<double>::quiet_NaN();
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

double UpperMedian(std::vector<double> values) {
    if (values.empty()) return std::numeric_limits<double>::quiet_NaN();
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    // One place needs no full sort: of 4, 1, 9, 2 the middle is index 2, giving 4.
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

}  // namespace barsandtone
