#pragma once

#include <algorithm>
#include <cstdint>

namespace barsandtone::media {

// A 10-bit video code rounded to the nearest 8-bit code (halves up) and held
// within lowest..highest.
constexpr uint8_t RoundedCode8(uint16_t code10, int lowest, int highest) {
    return static_cast<uint8_t>(std::clamp((code10 + 2) >> 2, lowest, highest));
}

// For 8-bit frames whose formats reserve no codes: only 1022 and 1023, which
// round past the top, are held at 255.
constexpr uint8_t Code8(uint16_t code10) {
    return RoundedCode8(code10, 0, 255);
}

// For 8-bit video bound for SDI, where 0 and 255 are the timing references
// (as 0..3 and 1020..1023 are in 10 bits) that no picture sample may take:
// held within 1..254.
constexpr uint8_t SdiCode8(uint16_t code10) {
    return RoundedCode8(code10, 1, 254);
}

}  // namespace barsandtone::media
