#pragma once

#include <cstdint>

namespace barsandtone {

// SD or HD by a raster's size alone, as the broadcast standards draw the line.
enum class RasterDefinition {
    // One of SD video's rasters: BT.601's 720 samples a line, or the 704 of
    // them that MPEG codes, on 486 or 480 lines (525-line video) or 576
    // (625-line video).
    kSd,
    // Wider than 720 samples or taller than 576 lines: HD (1280x720,
    // 1920x1080) and larger.
    kHd,
    // Within SD's size but none of its rasters: a proxy or a thumbnail,
    // which no standard gives a matrix.
    kOther,
};

RasterDefinition DefinitionOf(int32_t width, int32_t height);

}  // namespace barsandtone
