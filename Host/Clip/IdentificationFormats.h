#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace barsandtone::clip {

// The channel-identification formats the module's dialog offers, as the host
// names them.
struct IdentificationFormat {
    int32_t index;                 // ToneSettings::identifierFormat
    std::string_view displayName;  // the dialog's popup entry: "BLITS (5.1)"
    std::string_view shortName;    // for the command line, as verify names it: "blits"
    int32_t channelCount;          // the layout the dialog offers it for
};

// In the order of the dialog's popup.
std::span<const IdentificationFormat> IdentificationFormats();

// The format of this display name or short name (any letter case); nullptr
// when there is none.
const IdentificationFormat* IdentificationFormatNamed(std::string_view name);

}  // namespace barsandtone::clip
