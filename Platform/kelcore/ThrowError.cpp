/*
 * Localises an error key and throws the result as a HostError, which keeps the UTF-16 text and
 * gives its base class the same text in UTF-8.
 */
#include "kelcore/ThrowError.h"

#include <utility>

#include "kelcore/Localizer.h"
#include "kelcore/UTF16ToUTF8.h"

namespace kelcore::config {

// Returns a reference, so the empty case needs a string that outlives the call.
const UTF16String& ReplacementValue::Text() const {
    static const UTF16String empty;
    return mText ? *mText : empty;
}

// The base is initialised before the members, so text is converted before mText moves it away.
HostError::HostError(int32_t level, std::string key, UTF16String text, int32_t group, int32_t code,
                     bool report, std::array<ReplacementValue, 4> replacements)
    : Exception(utility::UTF16ToUTF8(text)),
      mLevel(level),
      mKey(std::move(key)),
      mText(std::move(text)),
      mGroup(group),
      mCode(code),
      mReport(report),
      mReplacements(std::move(replacements)) {}

HostError::~HostError() = default;

void ThrowError(int32_t level, const char* key, int32_t group, int32_t code, bool report,
                const ReplacementValue& replacement0, const ReplacementValue& replacement1,
                const ReplacementValue& replacement2, const ReplacementValue& replacement3) {
    // A std::string must not be built from null; a null key is localised as an empty one.
    const std::string keyText = key != nullptr ? key : "";
    throw HostError(level, keyText, Localizer::Get().Localize(keyText), group, code, report,
                    {replacement0, replacement1, replacement2, replacement3});
}

}  // namespace kelcore::config
