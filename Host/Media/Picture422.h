#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace barsandtone::media {

// A picture in 10-bit video-range Y′CbCr 4:2:2, planar, top line first: one
// luma sample per pixel and one Cb and one Cr sample per pair of pixels, each
// a code 0 to 1023 in a 16-bit word (black Y′ 64, white 940, neutral C′ 512).
struct Picture422 {
    // A picture of `width` (even) × `height` pixels, all black.
    Picture422(int32_t width, int32_t height);

    int32_t width;
    int32_t height;
    std::vector<uint16_t> y;   // width × height
    std::vector<uint16_t> cb;  // width / 2 × height
    std::vector<uint16_t> cr;  // width / 2 × height

    std::size_t LumaIndex(int32_t x, int32_t line) const {
        return static_cast<std::size_t>(line) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(x);
    }
    // The chroma sample shared by pixels 2k and 2k + 1 of the line.
    std::size_t ChromaIndex(int32_t x, int32_t line) const {
        return static_cast<std::size_t>(line) * static_cast<std::size_t>(width / 2) +
               static_cast<std::size_t>(x / 2);
    }

    bool operator==(const Picture422&) const = default;
};

inline constexpr uint16_t kBlackLuma10 = 64;
inline constexpr uint16_t kNeutralChroma10 = 512;

}  // namespace barsandtone::media
