/*
 * Cuts the default text out of a localisation key and widens it, through one shared instance that
 * holds no state.
 */
#include "kelcore/Localizer.h"

#include "kelcore/AsciiToUTF16.h"

namespace kelcore::config {
namespace {
constexpr std::string_view kKeyPrefix = "$$$/";
}  // namespace

const Localizer& Localizer::Get() {
    static const Localizer localizer;
    return localizer;
}

UTF16String Localizer::Localize(std::string_view key) const {
    if (!key.starts_with(kKeyPrefix)) return utility::AsciiToUTF16(key);
    const std::size_t equals = key.find('=');
    if (equals == std::string_view::npos) return utility::AsciiToUTF16(key);
    // Only the first "=" separates, so "$$$/A=x=y" shows "x=y".
    return utility::AsciiToUTF16(key.substr(equals + 1));
}

}  // namespace kelcore::config
