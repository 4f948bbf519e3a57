// Text from a file as the text report shows it: every control character
// visible as an escape, so that no escape sequence in a file reaches the
// terminal (ECMA-48: C0 is 0x00-0x1F, DEL 0x7F, C1 U+0080-U+009F).

#include <gtest/gtest.h>

#include <string>

#include "App/ValidUtf8.h"

namespace {

TEST(TerminalText, ShowsEveryControlCharacterAsAnEscape) {
    struct Case {
        const char* name;
        std::string text;
        std::string shown;
    };
    const Case kCases[] = {
        {"plain", "01:00:00:00", "01:00:00:00"},
        {"a title and a clear", "\x1b]0;pwned\x07\x1b[2J", "\\x1b]0;pwned\\x07\\x1b[2J"},
        {"NUL, tab, newline, US", std::string("a\0b\t\n\x1f", 6), "a\\x00b\\x09\\x0a\\x1f"},
        {"space and tilde are printable", " ~", " ~"},
        {"DEL", "\x7f", "\\x7f"},
        {"C1's first and last, as UTF-8", "\xc2\x80\xc2\x9f", "\\u0080\\u009f"},
        {"U+00A0 is no control", "\xc2\xa0", "\xc2\xa0"},
        {"UTF-8 kept", "caf\xc3\xa9 \xe2\x9c\x93", "caf\xc3\xa9 \xe2\x9c\x93"},
        {"an invalid byte", "a\xff", "a\xef\xbf\xbd"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(barsandtone::app::TerminalText(c.text), c.shown) << c.name;
}

}  // namespace
