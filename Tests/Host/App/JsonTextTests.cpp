// The reports' JSON: the string escaper and the object and array layouts.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "App/JsonText.h"

namespace {

namespace app = barsandtone::app;

// U+FFFD as UTF-8, what stands for each byte that is no part of UTF-8.
const std::string kFffd = "\xEF\xBF\xBD";

TEST(JsonString, EscapesWhatJsonNeedsAndKeepsUtf8) {
    struct Case {
        std::string text;
        std::string json;
    };
    const Case kCases[] = {
        {"", R"("")"},
        {"plain text", R"("plain text")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"C:\\folder\\", R"("C:\\folder\\")"},
        {std::string("a\0b", 3), R"("a\u0000b")"},
        // Every control character, in lowercase hex, and the space after them as it is.
        {"\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f"
         "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f\x20",
         R"("\u0001\u0002\u0003\u0004\u0005\u0006\u0007\u0008\u0009\u000a\u000b\u000c)"
         R"(\u000d\u000e\u000f\u0010\u0011\u0012\u0013\u0014\u0015\u0016\u0017\u0018)"
         R"(\u0019\u001a\u001b\u001c\u001d\u001e\u001f ")"},
        // DEL is no character JSON must escape.
        {"a\x7f", "\"a\x7f\""},
        // Two, three and four bytes, up to the last code point, as they are.
        {"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5 \xF4\x8F\xBF\xBF",
         "\"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5 \xF4\x8F\xBF\xBF\""},
        // Bytes that are no part of UTF-8: a stray byte, a sequence cut short,
        // an overlong form, a surrogate, a code point past U+10FFFF.
        {"bad\xFF.wav", "\"bad" + kFffd + ".wav\""},
        {"cut \xE2\x82", "\"cut " + kFffd + kFffd + "\""},
        {"\xC0\xAF", "\"" + kFffd + kFffd + "\""},
        {"\xED\xA0\x80", "\"" + kFffd + kFffd + kFffd + "\""},
        {"\xF4\x90\x80\x80", "\"" + kFffd + kFffd + kFffd + kFffd + "\""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(app::JsonString(c.text), c.json);
    }
}

TEST(JsonObject, HasAMemberALineIndentedPastItsOwnIndent) {
    EXPECT_EQ(app::JsonObject({{"a", "1"}, {"say \"b\"", "[]"}}, "  "),
              "{\n    \"a\": 1,\n    \"say \\\"b\\\"\": []\n  }");
    EXPECT_EQ(app::JsonObject({{"only", "null"}}, ""), "{\n  \"only\": null\n}");
    EXPECT_EQ(app::JsonObject({}, "  "), "{}");
    EXPECT_EQ(app::JsonArray({"1", "\"two\""}, ""), "[\n  1,\n  \"two\"\n]");
    EXPECT_EQ(app::JsonArray({}, "    "), "[]");
}

TEST(JsonObject, OnOneLine) {
    EXPECT_EQ(app::JsonObjectLine({{"y", "940.0"}, {"cb", "-0.5"}}), R"({"y": 940.0, "cb": -0.5})");
    EXPECT_EQ(app::JsonObjectLine({}), "{}");
    EXPECT_EQ(app::JsonArrayLine({"1", "2", "3"}), "[1, 2, 3]");
    EXPECT_EQ(app::JsonArrayLine({}), "[]");
}

TEST(JsonObject, AMissingValueIsNull) {
    EXPECT_EQ(app::JsonStringOrNull(std::nullopt), "null");
    EXPECT_EQ(app::JsonStringOrNull("01:00:00:00"), R"("01:00:00:00")");
    EXPECT_EQ(app::JsonFixedOrNull(std::nullopt, 2), "null");
    EXPECT_EQ(app::JsonFixedOrNull(-0.001, 2), "0.00");
    EXPECT_EQ(app::JsonFixedOrNull(-18.0625, 2), "-18.06");
    EXPECT_EQ(app::JsonWholeOrNull(std::nullopt), "null");
    EXPECT_EQ(app::JsonWholeOrNull(-48000), "-48000");
}

}  // namespace
