#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "Base/CodePicture.h"

namespace barsandtone::media {

// The colour standard a picture is coded and tagged in: BT.709 for HD and
// UHD, BT.601 for SD (tagged smpte170m for 525 lines, bt470bg for 625; both
// with BT.709's transfer curve, which BT.601 shares).
enum class ColourStandard { kBt709, kBt601Lines525, kBt601Lines625 };

// A pixel's width over its height: {numerator, denominator}.
using PixelAspect = std::pair<int32_t, int32_t>;

// How the host codes the pictures of a raster, in files and in the frames it
// hands to media frameworks. The two SD rasters that SDI carries whole,
// 720x486 and 720x576, are coded as SD: BT.601, with their pixel shapes and
// field order. Every other raster is coded as HD is: BT.709, square pixels,
// top field first.
struct RasterCoding {
    bool sd;  // coded as SD
    ColourStandard colour;
    YCbCrMatrix matrix;
    bool bottomFieldFirst;  // 525-line video's order
    // The pixel's shape at a display of 4:3 and of 16:9 (anamorphic) as
    // FFmpeg and the usual players take them; square for a raster not coded as SD.
    PixelAspect narrow;
    PixelAspect wide;
};

// The coding of one of the rasters coded as SD; nullptr for any other.
const RasterCoding* SdCodingOf(int32_t width, int32_t height);
// The coding of any raster: its SD coding, or HD's.
const RasterCoding& CodingOf(int32_t width, int32_t height);

// The display aspects a picture may be shown at: "4:3" and "16:9".
std::span<const std::string_view> DisplayAspects();

// The sample aspect ratio that shows a frame of width x height at `aspect`
// (one of DisplayAspects): the SD coding's for the rasters coded as SD, square
// pixels for a raster whose sides already have that ratio; none for other
// rasters.
std::optional<PixelAspect> SampleAspectFor(int32_t width, int32_t height, std::string_view aspect);

}  // namespace barsandtone::media
