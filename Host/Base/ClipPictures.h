#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace barsandtone {

// The pixel memory of a host frame as the module drew it. Frames are stored
// bottom-up: picture line y (0 at the top) is memory line height - 1 - y,
// `rowBytes` after the one before it in memory.
struct FramePixels {
    const std::byte* memory = nullptr;  // first byte of memory line 0
    int64_t rowBytes = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t pixelFormat = 0;   // PixelFormatYCbCr8 or PixelFormatYCbCr32f
    std::size_t lineBytes = 0;  // of one line's pixels, without padding
};

// A clip's waveform peaks: per module channel, an upper and a lower value per point.
struct PeakData {
    std::vector<std::vector<float>> upper;
    std::vector<std::vector<float>> lower;
};

}  // namespace barsandtone
