#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace barsandtone::app {

// The leader's --frame-size by the name broadcasters give a raster: its size,
// scan and frame rate together ("1080i25": 1920x1080 interlaced at 25 frames,
// 50 fields, a second). The field order is the raster's usual one.
struct RasterName {
    std::string_view name;
    int32_t width;
    int32_t height;
    std::string_view rate;  // VideoFrameRateNamed's name
    bool interlaced;
};

std::span<const RasterName> RasterNames();

// The raster of this name, or null.
const RasterName* RasterNamed(std::string_view name);

// "1080i25, 1080i29.97, 576i25 or 486i29.97".
std::string RasterNameList();

}  // namespace barsandtone::app
