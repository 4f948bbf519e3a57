#pragma once

#include <string_view>

#include "PlatformExport.h"
#include "kelcore/UTF16String.h"

namespace kelcore::config {

// Turns localisation keys into display text. A key is "$$$/", a slash-separated
// path naming the string, "=", and the English default text. Every lookup goes
// through Localize, the one place where a translation table would be consulted;
// this host shows the default texts. [any thread]
class PLATFORM_API Localizer {
  public:
    static const Localizer& Get();

    // The display text of key: its default text; the whole key when it has no
    // "="; text that is not a key is shown as it is.
    UTF16String Localize(std::string_view key) const;

  private:
    Localizer() = default;
};

}  // namespace kelcore::config
