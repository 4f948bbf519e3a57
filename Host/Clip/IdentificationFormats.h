#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// What the dialog's popup is picked by for a name the user typed: the display
// name of the format it names, or the text as typed, so that the dialog
// decides on a name this table does not know (and refuses it with what it
// offers).
std::string IdentificationChoice(std::string_view typed);

// The short names in the popup's order, and them in a sentence: "a, b or c".
std::vector<std::string> IdentificationShortNames();
std::string IdentificationNameList();

}  // namespace barsandtone::clip
