// The controls built from layout scripts.

#include <gtest/gtest.h>

#include <string>

#include "KelveskTestSupport.h"
#include "kelcore/UTF16ToUTF8.h"
#include "kelui/UI_Button.h"
#include "kelui/UI_Container.h"
#include "kelui/UI_HotTextNumber.h"
#include "kelui/UI_Popup.h"
#include "kelui/UI_RadioButton.h"
#include "kelvesk/VeskBuilder.h"

namespace {

using namespace kelvesk::script;
using kelui::ui::UI_Node;

// The tree as text: kind and identifier of each node, children in brackets.
std::string Shape(const UI_Node& node) {
    std::string text(node.KindName());
    // Nodes without an identifier show their kind alone, so the expected text also fixes which
    // nodes have none.
    if (!node.GetIdentifier().empty()) text += "#" + node.GetIdentifier();
    if (!node.GetChildren().empty()) {
        text += "[";
        // Each child is followed by a space, and the last space is then overwritten by the closing
        // bracket: "row[a b " becomes "row[a b]". This works only because the list is known not to
        // be empty.
        for (const auto& child : node.GetChildren()) text += Shape(*child) + " ";
        text.back() = ']';
    }
    return text;
}

// Turns UTF-16 text into a plain string, so that expectations can be written as ordinary literals.
std::string Utf8(const kelcore::UTF16String& text) {
    return kelcore::utility::UTF16ToUTF8(text);
}

// Runs both stages, so a test can meet errors of the parser as well as errors of the builder.
auto BuildText(const std::string& text) {
    return BuildView(ParseLayout(text));
}

// Finds a control anywhere below the view and checks its type. A missing node and a node of
// another type both end as null in the cast and raise an error, which fails the test instead of
// dereferencing null. The reference is good only while the view is alive, since the tree owns the
// control.
template <class T>
T& Get(const UI_Node& view, const std::string& identifier) {
    auto* control = dynamic_cast<T*>(view.FindNode(identifier, true).get());
    if (control == nullptr) throw std::runtime_error("no " + identifier);
    return *control;
}

TEST(VeskBuilder, BuildsTheDialogLayout) {
    const auto view = BuildText(TheLayoutScript());
    ASSERT_TRUE(view);
    // The radio group holds four children in turn: a button, the box with its settings, the second
    // button and its box. The two buttons at the end are supplied by the builder, since the layout
    // writes kel_ok_cancel_row without a block.
    EXPECT_EQ(
        Shape(*view),
        "kel_dialog#ToneSettingsWithIdentifiersDialog[column[kel_groupbox["
        "kel_radio_button_group#radioGroup1[kel_radio_button#steadyTonesBtn "
        "kel_groupbox[row[kel_hot_text_number#frequencyHotTextNumber "
        "kel_hot_text_number#amplitudeHotTextNumber]] "
        "kel_radio_button#identifyChannelsBtn kel_groupbox[kel_popup#identifierFormatPopup]]]] "
        "kel_ok_cancel_row[button#okButton button#cancelButton]]");
    EXPECT_EQ(Utf8(view->GetTitle()), "Tone Settings");
    // Layout properties are read back as text, so the number comes as 15 without decimals and the
    // flag as the word false.
    EXPECT_EQ(view->GetLayoutProperty("spacing"), "15");
    EXPECT_EQ(view->GetLayoutProperty("canResize"), "false");
    // The outer box has no identifier, so it is reached by position: the first child of the view
    // is the column, and the box is the column's first child. The cast to a reference throws if
    // the node is of another type.
    const auto& outer =
        dynamic_cast<const kelui::ui::UI_Container&>(*view->GetChildren()[0]->GetChildren()[0]);
    EXPECT_EQ(Utf8(outer.GetTitle()), "Audio Settings");
    EXPECT_EQ(outer.GetLayoutProperty("headerType"), "static_text");

    const auto& frequency = Get<kelui::ui::UI_HotTextNumber>(*view, "frequencyHotTextNumber");
    EXPECT_EQ(frequency.GetValue(), 1000.0);
    EXPECT_EQ(frequency.GetMinValue(), 1.0);
    EXPECT_EQ(frequency.GetMaxValue(), 24000.0);
    EXPECT_EQ(frequency.GetDecimalPlaces(), 1);
    EXPECT_EQ(frequency.GetIncrement(), 10.0);
    EXPECT_EQ(Utf8(frequency.GetLabel()), "Tone Frequency:");
    EXPECT_EQ(Utf8(frequency.GetPostLabel()), "Hz");
    // The display follows the decimal places: with one place, 1000 is shown as 1000.0.
    EXPECT_EQ(Utf8(frequency.GetDisplayText()), "1000.0");
    const auto& amplitude = Get<kelui::ui::UI_HotTextNumber>(*view, "amplitudeHotTextNumber");
    EXPECT_EQ(amplitude.GetMinValue(), -300.0);
    EXPECT_EQ(amplitude.GetMaxValue(), 0.0);
    EXPECT_EQ(amplitude.GetIncrement(), 0.1);
    // The script gives -12.041199826559248, which one decimal place shortens to -12.0 for display.
    EXPECT_EQ(Utf8(amplitude.GetDisplayText()), "-12.0");
    EXPECT_EQ(Utf8(amplitude.GetPostLabel()), "dB");

    // Exactly one of the two radio buttons starts on.
    EXPECT_EQ(Get<kelui::ui::UI_RadioButton>(*view, "steadyTonesBtn").GetValue(),
              kelui::ui::kRadioValueOn);
    EXPECT_EQ(Utf8(Get<kelui::ui::UI_RadioButton>(*view, "identifyChannelsBtn").GetText()),
              "Identify Channels");
    EXPECT_EQ(Get<kelui::ui::UI_RadioButton>(*view, "identifyChannelsBtn").GetValue(),
              kelui::ui::kRadioValueOff);
    const auto& popup = Get<kelui::ui::UI_Popup>(*view, "identifierFormatPopup");
    // The layout leaves the popup without items, so they have to be added by code after the build.
    EXPECT_TRUE(popup.GetItems().empty());
    EXPECT_EQ(Utf8(popup.GetLabel()), "Format:");
    EXPECT_EQ(popup.GetLayoutProperty("minWidth"), "150");
    EXPECT_EQ(Utf8(Get<kelui::ui::UI_Button>(*view, "okButton").GetText()), "OK");
    EXPECT_EQ(Utf8(Get<kelui::ui::UI_Button>(*view, "cancelButton").GetText()), "Cancel");
    // The role is what marks one button as accepting and the other as rejecting, independently of
    // their texts.
    EXPECT_EQ(Get<kelui::ui::UI_Button>(*view, "okButton").GetLayoutProperty("buttonRole"),
              "accept");
    EXPECT_EQ(Get<kelui::ui::UI_Button>(*view, "cancelButton").GetLayoutProperty("buttonRole"),
              "reject");
}

TEST(VeskBuilder, AnEmptyLayoutHasNoView) {
    // No view is a valid result here and not an error, so callers have to test the pointer before
    // using it.
    EXPECT_FALSE(BuildText("layout Empty {}"));
}

TEST(VeskBuilder, TextsThatAreNotKeysShowAsTheyAre) {
    const auto view = BuildText(
        "layout L { view kel_dialog(name: 'Plain') { kel_popup(identifier: 'p', label: "
        "'$$$/No/Equals'); } }");
    // A plain text is taken unchanged. A text that starts with $$$/ but holds no equals sign is
    // also shown whole.
    EXPECT_EQ(Utf8(view->GetTitle()), "Plain");
    EXPECT_EQ(Utf8(Get<kelui::ui::UI_Popup>(*view, "p").GetLabel()), "$$$/No/Equals");
}

TEST(VeskBuilder, UnknownOrMisplacedWidgetsNameTheirPlace) {
    // Each script is the body of "layout L {\n" ... "\n}".
    const ScriptFault cases[] = {
        {"view kel_dialog() {\n\tkel_slider();\n}", 3, 2, "unknown widget 'kel_slider'"},
        {"row() {}", 2, 1, "the layout's widget must be 'view kel_dialog'"},
        {"view column() {}", 2, 1, "the layout's widget must be 'view kel_dialog'"},
        {"view kel_dialog() {}\nview kel_dialog() {}", 3, 1, "a layout holds one view only"},
        {"view kel_dialog() { view row(); }", 2, 21, "'view' stands only at the top"},
        {"view kel_dialog() { kel_dialog(); }", 2, 21, "kel_dialog stands only as the layout's"},
        {"view kel_dialog() { kel_popup() { row(); } }", 2, 21, "kel_popup holds no other widgets"},
        {"view kel_dialog(colour: 'red') {}", 2, 17, "kel_dialog has no attribute 'colour'"},
        {"view kel_dialog(spacing: 'wide') {}", 2, 26,
         "attribute 'spacing' of kel_dialog takes a number"},
        {"view kel_dialog(canResize: maybe) {}", 2, 28, "takes 'true' or 'false'"},
        {"view kel_dialog(horizontal: 'align_fill') {}", 2, 29, "takes an alignment"},
        {"view kel_dialog(horizontal: align_sideways) {}", 2, 29, "takes an alignment"},
        {"view kel_dialog() { kel_radio_button(state: 'on'); }", 2, 45, "'checked' or 'unchecked'"},
        {"view kel_dialog() { kel_hot_text_number(minValue: 5, maxValue: 1); }", 2, 21,
         "minValue above its maxValue"},
        {"view kel_dialog() { kel_hot_text_number(decimalPlaces: 1.5); }", 2, 56,
         "decimalPlaces of kel_hot_text_number takes a whole number from 0 to 15"},
        {"view kel_dialog() { kel_hot_text_number(decimalPlaces: 16); }", 2, 56, "from 0 to 15"},
        {"view kel_dialog() { kel_hot_text_number(value: abc); }", 2, 48, "takes a number"},
    };
    for (const ScriptFault& c : cases) {
        // The lambda drops the built view, because only the error matters here.
        ExpectScriptFault(std::string("layout L {\n") + c.script + "\n}", c,
                          [](const std::string& text) { BuildText(text); });
    }
}

TEST(VeskBuilder, FieldValuesAreClampedIntoTheirRange) {
    // The bounds follow the value in the script, so the builder can clamp only after it has read
    // all the attributes of the field. Field a goes from 50 down to its maximum of 10, and b goes
    // from -5 up to 0 with no maximum given. Field c has neither value nor bounds and stays at 0.
    const auto view = BuildText(
        "layout L { view kel_dialog() { kel_hot_text_number(identifier: 'a', value: 50, minValue: "
        "0, maxValue: 10); kel_hot_text_number(identifier: 'b', value: -5, minValue: 0); "
        "kel_hot_text_number(identifier: 'c'); } }");
    EXPECT_EQ(Get<kelui::ui::UI_HotTextNumber>(*view, "a").GetValue(), 10.0);
    EXPECT_EQ(Get<kelui::ui::UI_HotTextNumber>(*view, "b").GetValue(), 0.0);
    EXPECT_EQ(Get<kelui::ui::UI_HotTextNumber>(*view, "c").GetValue(), 0.0);
    // With no decimal places given, the number is shown without a decimal point.
    EXPECT_EQ(Utf8(Get<kelui::ui::UI_HotTextNumber>(*view, "c").GetDisplayText()), "0");
}

}  // namespace
