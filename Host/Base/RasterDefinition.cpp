/*
 * Sorts a raster into HD, SD or other by size, testing HD first so that one dimension over the
 * limit decides.
 */
#include "Base/RasterDefinition.h"

#include <algorithm>

namespace barsandtone {
namespace {

constexpr int32_t kSdWidths[] = {720, 704};
constexpr int32_t kSdHeights[] = {486, 480, 576};
// Anything wider or taller than the largest SD raster is HD.
constexpr int32_t kSdMostWidth = std::ranges::max(kSdWidths);
constexpr int32_t kSdMostHeight = std::ranges::max(kSdHeights);

bool Holds(const auto& values, int32_t value) {
    return std::ranges::find(values, value) != std::ranges::end(values);
}

}  // namespace

RasterDefinition DefinitionOf(int32_t width, int32_t height) {
    if (width > kSdMostWidth || height > kSdMostHeight) return RasterDefinition::kHd;
    // Width and height are matched separately, so 704x576 is SD while 640x480 falls through to
    // kOther.
    if (Holds(kSdWidths, width) && Holds(kSdHeights, height)) return RasterDefinition::kSd;
    return RasterDefinition::kOther;
}

}  // namespace barsandtone
