#include "Clip/PixelFormats.h"

#include <iterator>

#include "HostRecords.h"

namespace barsandtone::clip {
namespace {

// clang-format off
constexpr PixelFormatName kPixelFormats[] = {
    //  format            name        description                         SD bars
    {PixelFormatYCbCr32f, "ycbcr32f", "32-bit float Cr Cb Y alpha",       false},
    {PixelFormatYCbCr8,   "ycbcr8",   "8-bit Cr Cb Y alpha, video range", true},
};
// clang-format on

// The index of the row that holds the SD or the HD bars.
constexpr std::size_t RowWithBars(bool sd) {
    std::size_t row = 0;
    while (row < std::size(kPixelFormats) && kPixelFormats[row].sdBars != sd) ++row;
    return row;
}
static_assert(RowWithBars(true) < std::size(kPixelFormats) &&
              RowWithBars(false) < std::size(kPixelFormats));

}  // namespace

std::span<const PixelFormatName> PixelFormatNames() {
    return kPixelFormats;
}

const PixelFormatName* NameOfPixelFormat(uint32_t format) {
    for (const PixelFormatName& row : kPixelFormats) {
        if (row.format == format) return &row;
    }
    return nullptr;
}

uint32_t PixelFormatWithBars(bool sd) {
    return kPixelFormats[RowWithBars(sd)].format;
}

}  // namespace barsandtone::clip
