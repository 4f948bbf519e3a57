/*
 * Keeps the identification formats in one constant table that the lookup, the name lists and the
 * returned span all read, so a new row reaches each of them. A lookup goes through the rows in
 * order and returns the first whose display or short name matches.
 */
#include "Clip/IdentificationFormats.h"

#include <algorithm>
#include <cctype>

#include "Base/Suggestions.h"

namespace barsandtone::clip {
namespace {

// clang-format off
constexpr IdentificationFormat kFormats[] = {
    //  index  display name              short name          channels
    {0, "EBU Stereo (1000 Hz)",   "ebu-stereo-1000",  2},
    {1, "EBU Stereo (400 Hz)",    "ebu-stereo-400",   2},
    {2, "EBU Multichannel (5.1)", "ebu-multichannel", 6},
    {3, "BLITS (5.1)",            "blits",            6},
};
// clang-format on

bool SameLetters(std::string_view a, std::string_view b) {
    // Passing both ends makes texts of different length unequal, so "EBU Stereo" matches no row.
    // The casts are needed because std::tolower is undefined for negative char values.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

std::span<const IdentificationFormat> IdentificationFormats() {
    return kFormats;
}

const IdentificationFormat* IdentificationFormatNamed(std::string_view name) {
    for (const IdentificationFormat& format : kFormats) {
        if (SameLetters(name, format.displayName) || SameLetters(name, format.shortName)) {
            return &format;
        }
    }
    return nullptr;
}

// "BLITS" becomes "BLITS (5.1)", while an unknown "tone" comes back as "tone".
std::string IdentificationChoice(std::string_view typed) {
    const IdentificationFormat* format = IdentificationFormatNamed(typed);
    return std::string(format != nullptr ? format->displayName : typed);
}

std::vector<std::string> IdentificationShortNames() {
    std::vector<std::string> names;
    for (const IdentificationFormat& format : kFormats) names.emplace_back(format.shortName);
    return names;
}

std::string IdentificationNameList() {
    return NameList(IdentificationShortNames(), " or ");
}

}  // namespace barsandtone::clip
