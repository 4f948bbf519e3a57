// Wide strings from ASCII, their UTF-8 form, and localisation keys.

#include <gtest/gtest.h>

#include <string>

#include "kelcore/AsciiToUTF16.h"
#include "kelcore/Localizer.h"
#include "kelcore/UTF16ToUTF8.h"

namespace {

using kelcore::UTF16String;
using kelcore::utility::AsciiToUTF16;
using kelcore::utility::UTF16ToUTF8;

// Compares three text conversions with expected results: bytes widened to UTF-16, UTF-16 encoded
// as UTF-8, and localisation keys reduced to the text they show. The conversions are called
// directly, while keys go through the one Localizer that Get returns.
TEST(AsciiToUTF16, OneUnitPerByte) {
    EXPECT_EQ(AsciiToUTF16("ToneSettingsDialog"), u"ToneSettingsDialog");
    EXPECT_EQ(AsciiToUTF16(""), u"");
    const char withNul[] = {'a', '\0', 'b'};
    EXPECT_EQ(AsciiToUTF16(withNul, 3), UTF16String(u"a\0b", 3));
    EXPECT_EQ(AsciiToUTF16("\xE9\x7F"), u"\u00E9\u007F");  // high bytes read as Latin-1
    EXPECT_EQ(AsciiToUTF16("vesk", 2), u"ve");
}

TEST(UTF16ToUTF8, EncodesEveryPlaneAndReplacesLoneSurrogates) {
    // U+1F3B5 is a surrogate pair in UTF-16 and becomes four bytes. A surrogate without its
    // partner becomes EF BF BD, the encoding of U+FFFD, and the "a" after it must survive instead
    // of being consumed as the missing half.
    const struct {
        UTF16String wide;
        std::string narrow;
    } cases[] = {
        {u"Tone Settings", "Tone Settings"},
        {u"\u00E9", "\xC3\xA9"},
        {u"\u20AC", "\xE2\x82\xAC"},
        {u"\U0001F3B5", "\xF0\x9F\x8E\xB5"},
        {UTF16String(1, char16_t(0xD800)), "\xEF\xBF\xBD"},
        {UTF16String{char16_t(0xDC00), u'a'},
         "\xEF\xBF\xBD"
         "a"},
        {UTF16String{char16_t(0xD83C), u'a'},
         "\xEF\xBF\xBD"
         "a"},
        {u"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(UTF16ToUTF8(c.wide), c.narrow);
}

TEST(Localizer, ShowsTheDefaultTextOfAKey) {
    // Text after the first "=" is shown if the key starts with "$$$/"; without that prefix, or
    // without "=", the input comes back whole.
    const struct {
        const char* key;
        const char16_t* shown;
    } cases[] = {
        {"$$$/Sorvane/Importers/BarsAndTone/ToneSettingsDialog/BLITS5_1=BLITS (5.1)",
         u"BLITS (5.1)"},
        {"$$$/Path/To/Key=a=b", u"a=b"},  // the first "=" ends the path
        {"$$$/Path/Empty=", u""},
        {"$$$/Path/NoDefault", u"$$$/Path/NoDefault"},
        {"plain text = shown", u"plain text = shown"},
        {"", u""},
    };
    const auto& localizer = kelcore::config::Localizer::Get();
    for (const auto& c : cases) EXPECT_EQ(localizer.Localize(c.key), c.shown) << c.key;
    EXPECT_EQ(&kelcore::config::Localizer::Get(), &localizer);
}

}  // namespace
