/*
 * Lists the pixel formats with their names in one static table; a lookup returns a pointer into
 * it, which stays valid while the program runs, or nullptr for a format without a row.
 */
#include "Clip/PixelFormats.h"

#include "HostRecords.h"

namespace barsandtone::clip {
namespace {

// clang-format off
constexpr PixelFormatName kPixelFormats[] = {
    {PixelFormatYCbCr32f, "ycbcr32f", "32-bit float Cr Cb Y alpha"},
    {PixelFormatYCbCr8,   "ycbcr8",   "8-bit Cr Cb Y alpha, video range"},
};
// clang-format on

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

}  // namespace barsandtone::clip
