#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace barsandtone::clip {

// The pixel formats this host asks the module for, as it names them.
struct PixelFormatName {
    uint32_t format;               // PixelFormatYCbCr32f, ...
    std::string_view name;         // as the command line names it: "ycbcr32f"
    std::string_view description;  // "32-bit float Cr Cb Y alpha"
    // The module draws its SD bars in it; in the other, its HD bars with the luma ramp.
    bool sdBars;
};

std::span<const PixelFormatName> PixelFormatNames();
// The row of a format; nullptr for one this host does not know.
const PixelFormatName* NameOfPixelFormat(uint32_t format);
// The format to ask for the SD bars or the HD bars.
uint32_t PixelFormatWithBars(bool sd);

}  // namespace barsandtone::clip
