/*
 * Turns a parsed layout tree into dialog controls. BuildView makes the dialog itself and hands
 * each child to Build, which looks the widget up in a table, calls its factory and recurses into
 * its children. Each factory first checks the script's attributes against the rules for its
 * widget, then creates the control and applies them. Faults are raised as ScriptError with the
 * position of the offending part, and the intrusive pointers release whatever had been built up to
 * then.
 */
#include "kelvesk/VeskBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <string_view>

#include "kelcore/Localizer.h"
#include "kelui/ControlTree.h"
#include "kelui/UI_Button.h"
#include "kelui/UI_Container.h"
#include "kelui/UI_HotTextNumber.h"
#include "kelui/UI_Popup.h"
#include "kelui/UI_RadioButton.h"

namespace kelvesk::script {
namespace {

using kelui::ui::UI_Node;

// What an attribute accepts, which is finer than the parser's string, number or word: an
// alignment, for instance, is a bare word from a fixed list. A new entry needs a case in both
// TypeName and Fits.
enum class ValueType {
    kIdentifier,  // quoted text, taken as it is
    kText,        // quoted text or localisation key, shown to the user
    kNumber,
    kFlag,       // 'true' or 'false'
    kAlignment,  // align_fill, align_left ...
    kState,      // 'checked' or 'unchecked'
};

struct AttributeRule {
    std::string_view name;
    ValueType type;
};

// What every widget takes; kept as layout hints on the node.
// clang-format off
constexpr std::array<AttributeRule, 8> kCommonAttributes = {{
    {"identifier",        ValueType::kIdentifier},
    {"spacing",           ValueType::kNumber},
    {"horizontalSpacing", ValueType::kNumber},
    {"verticalSpacing",   ValueType::kNumber},
    {"minWidth",          ValueType::kNumber},
    {"minHeight",         ValueType::kNumber},
    {"horizontal",        ValueType::kAlignment},
    {"vertical",          ValueType::kAlignment},
}};
// clang-format on

constexpr std::array<std::string_view, 6> kAlignments = {
    "align_fill", "align_left", "align_right", "align_center", "align_top", "align_bottom"};

std::string_view TypeName(ValueType type) {
    switch (type) {
        case ValueType::kIdentifier: return "quoted text";
        case ValueType::kText: return "quoted text";
        case ValueType::kNumber: return "a number";
        case ValueType::kFlag: return "'true' or 'false'";
        case ValueType::kAlignment: return "an alignment such as align_fill";
        case ValueType::kState: return "'checked' or 'unchecked'";
    }
    return "?";
}

// Tests the kind the parser recorded and, for the fixed vocabularies, the exact text too. The
// comparison is case-sensitive, so True is no flag.
bool Fits(const Value& value, ValueType type) {
    using Kind = Value::Kind;
    switch (type) {
        case ValueType::kIdentifier:
        case ValueType::kText: return value.kind == Kind::kString;
        case ValueType::kNumber: return value.kind == Kind::kNumber;
        case ValueType::kFlag:
            // A flag may be written bare or quoted: both true and 'true' fit.
            return value.kind != Kind::kNumber && (value.text == "true" || value.text == "false");
        case ValueType::kAlignment:
            return value.kind == Kind::kWord && std::find(kAlignments.begin(), kAlignments.end(),
                                                          value.text) != kAlignments.end();
        case ValueType::kState:
            // A state must be quoted: 'checked' fits, while the bare word checked is refused.
            return value.kind == Kind::kString &&
                   (value.text == "checked" || value.text == "unchecked");
    }
    return false;
}

// A widget's attributes, checked against what the widget takes.
class Attributes {
  public:
    // Checks every attribute up front, so a factory that gets past this line can rely on the kinds
    // it declared. The own list is used during construction and not stored, because the array
    // behind an initializer_list made at the call is gone afterwards.
    Attributes(const Widget& widget, std::initializer_list<AttributeRule> own) : mWidget(widget) {
        for (const Attribute& attribute : widget.attributes) Check(attribute, own);
    }

    // Returns the first match in script order, or null when the script leaves the attribute out.
    // The pointer refers into the widget and is valid as long as the widget is.
    const Value* Find(std::string_view name) const {
        for (const Attribute& attribute : mWidget.attributes) {
            if (attribute.name == name) return &attribute.value;
        }
        return nullptr;
    }

    // An absent attribute gives nullopt rather than an empty text, which lets factories leave the
    // control's default alone.
    std::optional<kelcore::UTF16String> Text(std::string_view name) const {
        const Value* value = Find(name);
        if (value == nullptr) return std::nullopt;
        return kelcore::config::Localizer::Get().Localize(value->text);
    }

    // Meaningful for attributes declared as kNumber; a value of another kind would yield its
    // default number, 0.
    std::optional<double> Number(std::string_view name) const {
        const Value* value = Find(name);
        return value != nullptr ? std::optional(value->number) : std::nullopt;
    }

    // Passes on the widget's own attributes as well as the common ones, each as the text written
    // in the script: spacing: 10 becomes the property "spacing" with "10". The identifier goes to
    // its own setter instead.
    void ApplyCommon(UI_Node& node) const {
        for (const Attribute& attribute : mWidget.attributes) {
            if (attribute.name == "identifier") {
                node.SetIdentifier(attribute.value.text);
            } else {
                node.SetLayoutProperty(attribute.name, attribute.value.text);
            }
        }
    }

  private:
    // Finds the rule for one attribute and tests the value against it. An unknown name is reported
    // at the attribute's position, a misfit at the value's.
    void Check(const Attribute& attribute, std::initializer_list<AttributeRule> own) const {
        const AttributeRule* rule = nullptr;
        for (const AttributeRule& candidate : kCommonAttributes) {
            if (candidate.name == attribute.name) rule = &candidate;
        }
        // Searching the widget's own rules second makes them win over a common rule of the same
        // name.
        for (const AttributeRule& candidate : own) {
            if (candidate.name == attribute.name) rule = &candidate;
        }
        if (rule == nullptr) {
            throw ScriptError(attribute.position,
                              mWidget.name + " has no attribute '" + attribute.name + "'");
        }
        if (!Fits(attribute.value, rule->type)) {
            throw ScriptError(attribute.value.position, "attribute '" + attribute.name + "' of " +
                                                            mWidget.name + " takes " +
                                                            std::string(TypeName(rule->type)));
        }
    }

    // Held by reference, so an Attributes object must not outlive the widget it was made from.
    const Widget& mWidget;
};

using NodePtr = UI_Node::Ptr;

boost::intrusive_ptr<kelui::ui::UI_Dialog> MakeDialog(const Widget& widget) {
    const Attributes attributes(widget, {{"name", ValueType::kText},
                                         {"canResize", ValueType::kFlag},
                                         {"resizeChildren", ValueType::kFlag}});
    boost::intrusive_ptr<kelui::ui::UI_Dialog> dialog(new kelui::ui::UI_Dialog);
    attributes.ApplyCommon(*dialog);
    if (auto title = attributes.Text("name")) dialog->SetTitle(*title);
    return dialog;
}

// Serves both names; the widget's name is handed to the container and is what tells a column from
// a row.
NodePtr MakeColumnOrRow(const Widget& widget) {
    const Attributes attributes(widget, {});
    NodePtr container(new kelui::ui::UI_Container(widget.name));
    attributes.ApplyCommon(*container);
    return container;
}

NodePtr MakeGroupBox(const Widget& widget) {
    const Attributes attributes(
        widget, {{"name", ValueType::kText}, {"headerType", ValueType::kIdentifier}});
    boost::intrusive_ptr<kelui::ui::UI_Container> box(new kelui::ui::UI_Container(widget.name));
    attributes.ApplyCommon(*box);
    if (auto title = attributes.Text("name")) box->SetTitle(*title);
    return box;
}

NodePtr MakeRadioButtonGroup(const Widget& widget) {
    const Attributes attributes(widget, {{"showBorder", ValueType::kFlag}});
    NodePtr group(new kelui::ui::UI_RadioButtonGroup);
    attributes.ApplyCommon(*group);
    return group;
}

NodePtr MakeRadioButton(const Widget& widget) {
    const Attributes attributes(widget, {{"name", ValueType::kText}, {"state", ValueType::kState}});
    boost::intrusive_ptr<kelui::ui::UI_RadioButton> button(new kelui::ui::UI_RadioButton);
    attributes.ApplyCommon(*button);
    if (auto text = attributes.Text("name")) button->SetText(*text);
    // An absent state and 'unchecked' both leave the button at its initial value, off.
    const Value* state = attributes.Find("state");
    if (state != nullptr && state->text == "checked") button->SetValue(kelui::ui::kRadioValueOn);
    return button;
}

// Gives 0 when the attribute is absent. Otherwise the number must be whole: 2 and 2.0 both give 2,
// while 2.5 is refused because its floor, 2, differs from it.
int32_t DecimalPlaces(const Widget& widget, const Attributes& attributes) {
    const Value* places = attributes.Find("decimalPlaces");
    if (places == nullptr) return 0;
    // The range is tested before the conversion below, since converting a double that does not fit
    // an int32_t is undefined behaviour.
    if (places->number < 0 || places->number > 15 || std::floor(places->number) != places->number) {
        throw ScriptError(places->position,
                          "decimalPlaces of " + widget.name + " takes a whole number from 0 to 15");
    }
    return static_cast<int32_t>(places->number);
}

NodePtr MakeHotTextNumber(const Widget& widget) {
    const Attributes attributes(widget, {{"label", ValueType::kText},
                                         {"postLabel", ValueType::kText},
                                         {"value", ValueType::kNumber},
                                         {"minValue", ValueType::kNumber},
                                         {"maxValue", ValueType::kNumber},
                                         {"decimalPlaces", ValueType::kNumber},
                                         {"increment", ValueType::kNumber},
                                         {"overwritePostLabel", ValueType::kFlag}});
    boost::intrusive_ptr<kelui::ui::UI_HotTextNumber> field(new kelui::ui::UI_HotTextNumber);
    attributes.ApplyCommon(*field);
    // A limit missing from the script is taken from the new field, so the comparison below also
    // catches a single given limit that crosses the field's own default for the other one.
    const double minValue = attributes.Number("minValue").value_or(field->GetMinValue());
    const double maxValue = attributes.Number("maxValue").value_or(field->GetMaxValue());
    // Equal limits pass; minValue: 5 with maxValue: 3 is refused at the widget's position, as the
    // fault lies in the pair and not in one attribute.
    if (minValue > maxValue) {
        throw ScriptError(widget.position, widget.name + " has a minValue above its maxValue");
    }
    field->SetMinValue(minValue);
    field->SetMaxValue(maxValue);
    field->SetDecimalPlaces(DecimalPlaces(widget, attributes));
    if (auto increment = attributes.Number("increment")) field->SetIncrement(*increment);
    if (auto value = attributes.Number("value")) field->SetValue(*value);
    if (auto label = attributes.Text("label")) field->SetLabel(*label);
    if (auto label = attributes.Text("postLabel")) field->SetPostLabel(*label);
    return field;
}

NodePtr MakePopup(const Widget& widget) {
    const Attributes attributes(widget, {{"label", ValueType::kText}});
    boost::intrusive_ptr<kelui::ui::UI_Popup> popup(new kelui::ui::UI_Popup);
    attributes.ApplyCommon(*popup);
    if (auto label = attributes.Text("label")) popup->SetLabel(*label);
    return popup;
}

// Builds a button that has no widget of its own in the script, so its identifier, role and text
// key come from the caller instead of from attributes.
NodePtr MakeButton(std::string identifier, std::string_view key, std::string role) {
    boost::intrusive_ptr<kelui::ui::UI_Button> button(new kelui::ui::UI_Button);
    button->SetIdentifier(std::move(identifier));
    button->SetLayoutProperty(kelui::host::kButtonRoleHint, std::move(role));
    button->SetText(kelcore::config::Localizer::Get().Localize(key));
    return button;
}

// The row's two buttons are made here rather than read from the script. Their identifiers are
// fixed, so two such rows in one dialog carry the same identifiers.
NodePtr MakeOkCancelRow(const Widget& widget) {
    const Attributes attributes(widget, {});
    NodePtr row(new kelui::ui::UI_Container(widget.name));
    attributes.ApplyCommon(*row);
    row->AddChild(MakeButton("okButton", "$$$/kelui/Dialog/OK=OK", "accept"));
    row->AddChild(MakeButton("cancelButton", "$$$/kelui/Dialog/Cancel=Cancel", "reject"));
    return row;
}

// One row of the widget table. holdsWidgets decides whether the script may give the widget a
// block, and make receives the widget alone: children are added by Build, not by the factory.
struct WidgetKind {
    std::string_view name;
    bool holdsWidgets;
    NodePtr (*make)(const Widget&);
};

// A new widget needs a row here and a factory. The dialog's entry is wrapped in a lambda because
// MakeDialog returns a pointer to UI_Dialog, which does not match the function pointer type.
// Having the entry also lets Build report a nested kel_dialog as misplaced instead of unknown.
constexpr std::array<WidgetKind, 9> kWidgetKinds = {{
    {"kel_dialog", true, [](const Widget& widget) -> NodePtr { return MakeDialog(widget); }},
    {"column", true, MakeColumnOrRow},
    {"row", true, MakeColumnOrRow},
    {"kel_groupbox", true, MakeGroupBox},
    {"kel_radio_button_group", true, MakeRadioButtonGroup},
    {"kel_radio_button", false, MakeRadioButton},
    {"kel_hot_text_number", false, MakeHotTextNumber},
    {"kel_popup", false, MakePopup},
    {"kel_ok_cancel_row", false, MakeOkCancelRow},
}};

const WidgetKind& FindKind(const Widget& widget) {
    for (const WidgetKind& kind : kWidgetKinds) {
        if (kind.name == widget.name) return kind;
    }
    throw ScriptError(widget.position, "unknown widget '" + widget.name + "'");
}

// Builds one widget below the view with everything under it. The recursion follows the nesting of
// the layout tree, which the parser limits to kMaxNesting for trees it produces.
NodePtr Build(const Widget& widget) {
    if (widget.isView) {
        throw ScriptError(widget.position, "'view' stands only at the top of the layout");
    }
    const WidgetKind& kind = FindKind(widget);
    if (widget.name == "kel_dialog") {
        throw ScriptError(widget.position, "kel_dialog stands only as the layout's view");
    }
    // The test is on the block, not on its contents, so kel_popup() {} is refused although the
    // braces are empty.
    if (widget.hasBlock && !kind.holdsWidgets) {
        throw ScriptError(widget.position, widget.name + " holds no other widgets");
    }
    // Children are attached in script order, each with its own subtree already complete.
    NodePtr node = kind.make(widget);
    for (const Widget& child : widget.children) node->AddChild(Build(child));
    return node;
}

}  // namespace

// The top level has rules opposite to those of Build: the sole widget must be marked as a view and
// must be a kel_dialog, both of which Build refuses. That is why the dialog is made directly here.
boost::intrusive_ptr<kelui::ui::UI_Dialog> BuildView(const Layout& layout) {
    if (layout.widgets.empty()) return nullptr;
    // The error points at the second widget, the first one too many.
    if (layout.widgets.size() > 1) {
        throw ScriptError(layout.widgets[1].position, "a layout holds one view only");
    }
    const Widget& view = layout.widgets.front();
    if (!view.isView || view.name != "kel_dialog") {
        throw ScriptError(view.position, "the layout's widget must be 'view kel_dialog'");
    }
    auto dialog = MakeDialog(view);
    for (const Widget& child : view.children) dialog->AddChild(Build(child));
    return dialog;
}

}  // namespace kelvesk::script
