#pragma once

#include <vector>

namespace barsandtone {

// The middle of `values` once sorted; for an even count the mean of the two
// middle ones. NaN for none.
double Median(std::vector<double> values);

// The value at the middle place of `values` once sorted; for an even count the
// upper of the two middle ones, so always one of the values. NaN for none.
double UpperMedian(std::vector<double> values);

}  // namespace barsandtone
