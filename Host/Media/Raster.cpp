#include "Media/Raster.h"

#include <array>

namespace barsandtone::media {
namespace {

struct SdRaster {
    int32_t width, height;
    RasterCoding coding;
};

// ITU-R BT.601's active picture on 720 samples, its pixel shapes as FFmpeg's
// tables and the usual players give them: 10:11 and 40:33 for 525 lines,
// 12:11 and 16:11 for 625.
// clang-format off
constexpr std::array<SdRaster, 2> kSdRasters = {{
    //  sides     SD    colour                          matrix               bottom first  4:3       16:9
    {720, 486, {true, ColourStandard::kBt601Lines525, YCbCrMatrix::kBt601, true,         {10, 11}, {40, 33}}},
    {720, 576, {true, ColourStandard::kBt601Lines625, YCbCrMatrix::kBt601, false,        {12, 11}, {16, 11}}},
}};
// Every other raster.
constexpr RasterCoding kHdCoding{false, ColourStandard::kBt709, YCbCrMatrix::kBt709, false, {1, 1}, {1, 1}};
// clang-format on

constexpr std::array<std::string_view, 2> kDisplayAspects = {"4:3", "16:9"};

}  // namespace

const RasterCoding* SdCodingOf(int32_t width, int32_t height) {
    for (const SdRaster& raster : kSdRasters) {
        if (raster.width == width && raster.height == height) return &raster.coding;
    }
    return nullptr;
}

const RasterCoding& CodingOf(int32_t width, int32_t height) {
    const RasterCoding* sd = SdCodingOf(width, height);
    return sd != nullptr ? *sd : kHdCoding;
}

std::span<const std::string_view> DisplayAspects() {
    return kDisplayAspects;
}

std::optional<PixelAspect> SampleAspectFor(int32_t width, int32_t height, std::string_view aspect) {
    const bool wide = aspect == kDisplayAspects[1];
    if (!wide && aspect != kDisplayAspects[0]) return std::nullopt;
    if (const RasterCoding* sd = SdCodingOf(width, height)) return wide ? sd->wide : sd->narrow;
    const int64_t across = wide ? 16 : 4, down = wide ? 9 : 3;
    if (int64_t{width} * down == int64_t{height} * across) return PixelAspect{1, 1};
    return std::nullopt;
}

}  // namespace barsandtone::media
