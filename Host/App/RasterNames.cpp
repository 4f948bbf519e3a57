/*
 * Holds the table of named rasters and answers lookups from it; the list of names is built from
 * the same table, so a new row appears in both.
 */
#include "App/RasterNames.h"

#include <vector>

#include "Base/Suggestions.h"

namespace barsandtone::app {
namespace {

// clang-format off
constexpr RasterName kRasters[] = {
    //  name          width height rate     interlaced
    {"1080i25",    1920, 1080, "25",    true},
    {"1080i29.97", 1920, 1080, "29.97", true},
    {"576i25",      720,  576, "25",    true},
    {"486i29.97",   720,  486, "29.97", true},
};
// clang-format on

}  // namespace

std::span<const RasterName> RasterNames() {
    return kRasters;
}

// The match is exact and case-sensitive. The pointer leads into the static table, so it stays
// valid and the caller must not free it.
const RasterName* RasterNamed(std::string_view name) {
    for (const RasterName& raster : kRasters) {
        if (raster.name == name) return &raster;
    }
    return nullptr;
}

std::string RasterNameList() {
    std::vector<std::string> names;
    for (const RasterName& raster : kRasters) names.emplace_back(raster.name);
    return NameList(names, " or ");
}

}  // namespace barsandtone::app
