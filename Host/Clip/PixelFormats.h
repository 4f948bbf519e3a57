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
};

std::span<const PixelFormatName> PixelFormatNames();
// The row of a format; nullptr for one this host does not know.
const PixelFormatName* NameOfPixelFormat(uint32_t format);

}  // namespace barsandtone::clip
