#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "ORVFoundation/ORVException.h"
#include "PlatformExport.h"
#include "kelcore/UTF16String.h"

namespace kelcore::config {

// A value that the host may put into an error's text; an empty one replaces
// nothing.
class PLATFORM_API ReplacementValue {
  public:
    ReplacementValue() = default;
    explicit ReplacementValue(UTF16String text) : mText(std::move(text)) {}

    bool IsEmpty() const noexcept { return !mText.has_value(); }
    const UTF16String& Text() const;

  private:
    std::optional<UTF16String> mText;
};

// The host's error, as ThrowError raises it. what() is the localised text of
// the key, in UTF-8.
class PLATFORM_API HostError : public ORV::Exception {
  public:
    HostError(int32_t level, std::string key, UTF16String text, int32_t group, int32_t code,
              bool report, std::array<ReplacementValue, 4> replacements);
    ~HostError() override;

    int32_t Level() const noexcept { return mLevel; }
    const std::string& Key() const noexcept { return mKey; }
    const UTF16String& Text() const noexcept { return mText; }
    int32_t Group() const noexcept { return mGroup; }
    int32_t Code() const noexcept { return mCode; }
    bool Report() const noexcept { return mReport; }
    const std::array<ReplacementValue, 4>& Replacements() const noexcept { return mReplacements; }

  private:
    int32_t mLevel;
    std::string mKey;
    UTF16String mText;
    int32_t mGroup;
    int32_t mCode;
    bool mReport;
    std::array<ReplacementValue, 4> mReplacements;
};

// Raises the host's error of this level (0 a broken contract, 1 a recoverable
// fault), with the display text of key, the error's group and code numbers,
// whether the host should report it to the user, and four values for its text.
// [any thread]
[[noreturn]] PLATFORM_API void ThrowError(int32_t level, const char* key, int32_t group,
                                          int32_t code, bool report,
                                          const ReplacementValue& replacement0,
                                          const ReplacementValue& replacement1,
                                          const ReplacementValue& replacement2,
                                          const ReplacementValue& replacement3);

}  // namespace kelcore::config
