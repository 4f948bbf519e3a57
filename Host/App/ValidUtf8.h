#pragma once

#include <string>
#include <string_view>

namespace barsandtone::app {

// `text` with each byte that is no part of well-formed UTF-8 (overlong forms,
// surrogates and code points past U+10FFFF among them) replaced by U+FFFD,
// as a terminal or a JSON reader may show it; well-formed text comes back as
// it is.
std::string ValidUtf8(std::string_view text);

// `text`, read from a file, as a terminal may show it: ValidUtf8's, with each
// control character (C0, DEL and C1) written as \xHH or \u00HH, so that no
// escape sequence in a file retitles or clears the terminal it is shown on.
std::string TerminalText(std::string_view text);

}  // namespace barsandtone::app
