#pragma once

// The tone as its definition reads, one sample at a time: the starting angle
// from the fractional cycles of the first sample's absolute index, the angle
// advanced by repeated addition of the step, each sample rounded to float.

#include <cmath>
#include <cstdint>
#include <vector>

namespace testsupport {

inline std::vector<float> ReferenceTone(int64_t firstIndex, double rateHz, float frequency,
                                        float amplitude, int64_t count) {
    const double twoPi = 6.2831854820251465;  // 2pi rounded to float, widened
    const double increment = static_cast<double>(frequency) / rateHz;
    const double step = increment * twoPi;
    const double x = static_cast<double>(firstIndex) * increment;
    double angle = (x - static_cast<double>(static_cast<int64_t>(x))) * twoPi;
    std::vector<float> samples;
    samples.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    for (int64_t i = 0; i < count; ++i) {
        samples.push_back(static_cast<float>(std::sin(angle) * static_cast<double>(amplitude)));
        angle += step;
    }
    return samples;
}

}  // namespace testsupport
