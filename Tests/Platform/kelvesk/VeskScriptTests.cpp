// The layout language: reading scripts into a tree, and where faults are reported.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "KelveskTestSupport.h"
#include "kelvesk/VeskBuilder.h"
#include "kelvesk/VeskScript.h"

namespace {

using namespace kelvesk::script;

// Checks how layout text becomes a tree of widgets with attributes, kinds of values and source
// positions, and how faults are reported. The real layout is read first and compared node by node,
// then small scripts vary the white space and break the grammar in one place at a time. The
// nesting limit is tried well beyond it and right at it. Finally, random and mutated texts go
// through both the parser and the builder, where the only permitted failure is a ScriptError that
// names a place.
TEST(VeskScript, ReadsTheDialogLayout) {
    const Layout layout = ParseLayout(TheLayoutScript());
    EXPECT_EQ(layout.name, "ToneSettingsWithIdentifiersDialog");
    ASSERT_EQ(layout.widgets.size(), 1u);
    const Widget& view = layout.widgets[0];
    EXPECT_TRUE(view.isView);
    EXPECT_EQ(view.name, "kel_dialog");
    // Attributes keep the order of the script, which is why the checks below can go by index.
    ASSERT_EQ(view.attributes.size(), 5u);
    EXPECT_EQ(view.attributes[0].name, "identifier");
    EXPECT_EQ(view.attributes[0].value.text, "ToneSettingsWithIdentifiersDialog");
    // The way a value is written decides its kind: bare digits make a number, quotes make a string
    // even around false, and a bare name such as align_fill makes a word. The parser leaves it to
    // the builder to decide which kind an attribute may take.
    EXPECT_EQ(view.attributes[2].value.kind, Value::Kind::kNumber);
    EXPECT_EQ(view.attributes[2].value.number, 15.0);
    EXPECT_EQ(view.attributes[3].value.kind, Value::Kind::kString);
    EXPECT_EQ(view.attributes[3].value.text, "false");
    ASSERT_EQ(view.children.size(), 2u);
    EXPECT_EQ(view.children[0].name, "column");
    EXPECT_EQ(view.children[0].attributes[2].value.kind, Value::Kind::kWord);
    EXPECT_EQ(view.children[0].attributes[2].value.text, "align_fill");
    EXPECT_EQ(view.children[1].name, "kel_ok_cancel_row");
    // A widget that ends in a semicolon has no block, which is kept apart from a block that is
    // merely empty.
    EXPECT_FALSE(view.children[1].hasBlock);
    // The position is where the widget's name begins, with lines and columns counted from 1.
    EXPECT_EQ(view.children[1].position.line, 48);
    EXPECT_EQ(view.children[1].position.column, 3);  // after two tabs
    // The path leads through the column and the outer box to the radio group.
    const Widget& group = view.children[0].children[0].children[0];
    EXPECT_EQ(group.name, "kel_radio_button_group");
    ASSERT_EQ(group.children.size(), 4u);
    // The group's second child is the box that holds the two fields; its row has the amplitude
    // field in second place.
    const Widget& amplitude = group.children[1].children[0].children[1];
    EXPECT_EQ(amplitude.name, "kel_hot_text_number");
    EXPECT_EQ(amplitude.attributes[2].name, "value");
    // The comparison is exact, so the parser must arrive at the same double as the compiler does
    // for this literal, with all its digits.
    EXPECT_EQ(amplitude.attributes[2].value.number, -12.041199826559248);
    EXPECT_EQ(amplitude.attributes[6].value.number, 0.1);
}

TEST(VeskScript, WhiteSpaceAndLineBreaksGoAnywhereBetweenTokens) {
    // All three texts describe the same layout: one with hardly any white space, one with a break
    // or a space between nearly all tokens, and one with tabs and Windows line ends, also before
    // the first token and after the last.
    const std::string scripts[] = {
        "layout L{view kel_dialog(name:'T',spacing:-2.50){row(){}kel_ok_cancel_row();}}",
        "layout L\n{\n view\nkel_dialog\n(\nname\n:\n'T'\n,\nspacing\n:\n-2.50\n)\n{row ( ) { } "
        "kel_ok_cancel_row ( ) ; } }",
        "\r\n\t layout\tL \t{\r\n\tview kel_dialog( name: 'T' , spacing: -2.50 "
        ")\r\n\t{\r\n\t\trow()"
        "\r\n\t\t{\r\n\t\t}\r\n\t\tkel_ok_cancel_row();\r\n\t}\r\n}\r\n\t ",
    };
    for (const std::string& script : scripts) {
        SCOPED_TRACE(script);
        const Layout layout = ParseLayout(script);
        ASSERT_EQ(layout.widgets.size(), 1u);
        const Widget& view = layout.widgets[0];
        ASSERT_EQ(view.attributes.size(), 2u);
        EXPECT_EQ(view.attributes[0].value.text, "T");
        // The trailing zero does not matter: -2.50 is read as -2.5, with the sign as part of the
        // number.
        EXPECT_EQ(view.attributes[1].value.number, -2.5);
        ASSERT_EQ(view.children.size(), 2u);
        // The row is written with empty braces, so it has a block although it has no children.
        EXPECT_TRUE(view.children[0].hasBlock);
        EXPECT_EQ(view.children[1].name, "kel_ok_cancel_row");
    }
}

// The place is that of the first thing that cannot be right. A missing token is reported where the
// unexpected one begins, and at the end of the script just past the last character. Inside a
// number it is the offending character: in 12px, which starts at column 10, that is the p at
// column 12. A number that is too large is reported at its first digit, and text left open at its
// opening quote. Bytes outside ASCII are named one at a time, so a two-byte character is reported
// by its first byte.
TEST(VeskScript, MalformedScriptsNameTheLineAndColumn) {
    const ScriptFault cases[] = {
        {"", 1, 1, "expected 'layout' but found the end of the script"},
        {"layou L {}", 1, 1, "expected 'layout' but found 'layou'"},
        {"layout {}", 1, 8, "expected the layout's name but found '{'"},
        {"layout L\r\n{\r\n\tview kel_dialog(name: 'x')\r\n", 4, 1, "expected '{' or"},
        {"layout L {\n  row(a: 1 b: 2);\n}", 2, 12, "expected ')' but found 'b'"},
        {"layout L {\n  row(a 1);\n}", 2, 9, "expected ':' but found the number 1"},
        {"layout L {\n  row(a: );\n}", 2, 10, "expected a value but found ')'"},
        {"layout L {\n  row(a: 'open);\n}", 2, 10, "the quoted text is not closed on its line"},
        {"layout L {\n  row(a: 1.);\n}", 2, 12, "expected a digit after the decimal point"},
        {"layout L {\n  row(a: -x);\n}", 2, 10, "'-' must begin a number"},
        {"layout L {\n  row(a: 12px);\n}", 2, 12, "unexpected 'p' in a number"},
        {"layout L {\n  row(a: 1) # \n}", 2, 13, "unexpected '#'"},
        {"layout L {\n  row(a: 1)", 2, 12, "expected '{' or ';'"},
        {"layout L {\n  row() {", 2, 10, "expected '}' but found the end of the script"},
        {"layout L {} }", 1, 13, "expected the end of the script but found '}'"},
        {"layout L {\x01}", 1, 11, "unexpected byte 0x01"},
        {"layout L {\xC3\xA9}", 1, 11, "unexpected byte 0xC3"},
        {"layout L { row(a: 1e5); }", 1, 20, "unexpected 'e' in a number"},
        {"layout L { row(a: 1"
         "00000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "0); }",
         1, 19, "out of range"},
    };
    for (const ScriptFault& c : cases) {
        ExpectScriptFault(c.script, c, [](const std::string& text) { ParseLayout(text); });
    }
}

TEST(VeskScript, NestingIsBounded) {
    std::string deep = "layout L {";
    // Ten thousand open rows must end in a ScriptError and not in an exhausted stack.
    for (int i = 0; i < 10000; ++i) deep += "row(){";
    EXPECT_THROW(ParseLayout(deep), ScriptError);
    std::string fine = "layout L {";
    // With the layout's own block these rows make exactly kMaxNesting open braces, the deepest
    // nesting that must still be accepted. The last brace, added after the loops, closes the
    // layout.
    for (int i = 0; i < kMaxNesting - 1; ++i) fine += "row(){";
    for (int i = 0; i < kMaxNesting - 1; ++i) fine += "}";
    fine += "}";
    EXPECT_NO_THROW(ParseLayout(fine));
}

// Reads and builds text; every failure must be a ScriptError that names a place.
void ExpectReadOrClearError(const std::string& text) {
    try {
        // The builder runs as well, because a mutated layout may still parse and then fail on an
        // unknown widget or a bad value. An exception of another type is not caught here and fails
        // the test that called this.
        BuildView(ParseLayout(text));
    } catch (const ScriptError& error) {
        // Searching backwards from position 0 can match only at the start, so this checks the
        // prefix. A failed ASSERT leaves this function but not the caller's loop, so the remaining
        // rounds still run.
        ASSERT_EQ(std::string(error.what()).rfind("layout script line ", 0), 0u) << error.what();
        ASSERT_GE(error.Line(), 1);
        ASSERT_GE(error.Column(), 1);
    }
}

TEST(VeskScript, RandomBytesAndMutatedLayoutsNeverCrash) {
    // The fixed seed makes a failing round come up again on the next run with the same library.
    // The results of uniform_int_distribution are not fixed by the standard, so another library
    // may produce other texts.
    std::mt19937 random(20261222);
    // Mostly characters that the language uses, so that random texts get further into the parser
    // than plain noise would. The last two are bytes that it must reject.
    const std::string alphabet =
        "layout view kel_dialog row(){};:,'-.0123456789 \t\r\n_xyz\x01\xFF";
    for (int round = 0; round < 1500; ++round) {
        std::string text;
        const int length = std::uniform_int_distribution<int>(0, 120)(random);
        // Every third round draws from all byte values, including zero, and the others from the
        // alphabet.
        const bool anyByte = round % 3 == 0;
        for (int i = 0; i < length; ++i) {
            text.push_back(anyByte ? static_cast<char>(random() & 0xFF)
                                   : alphabet[random() % alphabet.size()]);
        }
        // Even rounds get a valid beginning, so that the noise is read inside a layout block and
        // does not fail at the first word. Round 0 has both any bytes and the prefix, round 1 has
        // neither, and round 2 has the prefix with characters of the alphabet.
        if (round % 2 == 0) text.insert(0, "layout L {");
        ExpectReadOrClearError(text);
    }
    const std::string script = TheLayoutScript();
    for (int round = 0; round < 1500; ++round) {
        std::string text = script;
        // A few edits leave most of the layout intact, so faults turn up deep in the tree and in
        // the builder too.
        const int edits = std::uniform_int_distribution<int>(1, 4)(random);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = random() % text.size();
            switch (random() % 3) {
                case 0: text[at] = static_cast<char>(random() & 0xFF); break;
                // Removes one to eight bytes; near the end, erase stops at the end of the text.
                case 1: text.erase(at, 1 + random() % 8); break;
                default: text.insert(at, 1, alphabet[random() % alphabet.size()]); break;
            }
            // The next edit takes a remainder by the size of the text, so the text must not stay
            // empty.
            if (text.empty()) text.push_back('x');
        }
        ExpectReadOrClearError(text);
    }
}

}  // namespace
