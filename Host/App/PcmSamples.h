#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace barsandtone {

// The integer code of a full-scale float sample in a PCM word of `bits` bits
// (16 or 24): the sample times 2^(bits-1), rounded to nearest (ties to even),
// saturated to the word's range, never dithered, so that line-up tone keeps
// its exact level. This is also how FFmpeg and sox scale float to PCM, so a
// reader that scales back gets the rounded sample.
inline int32_t ToPcmCode(float sample, int bits) {
    const double fullScale = std::ldexp(1.0, bits - 1);
    if (std::isnan(sample)) return 0;
    // The product is exact in double; clamping first keeps lrint in range.
    const double scaled =
        std::clamp(static_cast<double>(sample) * fullScale, -fullScale, fullScale - 1.0);
    return static_cast<int32_t>(std::lrint(scaled));
}

}  // namespace barsandtone
