/*
 * Turns live view nodes into plain descriptions that a front-end can build widgets from.
 * DescribeControl fills in one node: first its identity and layout hints, then the state that
 * belongs to its class. DescribeControlTree repeats this for the descendants and nests the
 * results. A description is a snapshot, so later changes to a node show only when it is described
 * again.
 */
#include "kelui/ControlTree.h"

#include <array>
#include <charconv>
#include <string_view>

#include "kelui/UI_Button.h"
#include "kelui/UI_Container.h"
#include "kelui/UI_Dialog.h"
#include "kelui/UI_NumberEdit.h"
#include "kelui/UI_RadioButton.h"

namespace kelui::host {
namespace {

// Ties a node's kind name to the kind a front-end sees. A new container kind needs a row in the
// table below and a larger array size.
struct ContainerKind {
    std::string_view name;
    ControlKind kind;
};
// clang-format off
constexpr std::array<ContainerKind, 5> kContainerKinds = {{
    {"column",                 ControlKind::kColumn},
    {"row",                    ControlKind::kRow},
    {"kel_groupbox",           ControlKind::kGroupBox},
    {"kel_radio_button_group", ControlKind::kRadioButtonGroup},
    {"kel_ok_cancel_row",      ControlKind::kButtonRow},
}};
// clang-format on

ControlKind ContainerKindOf(const ui::UI_Node& node) {
    for (const ContainerKind& entry : kContainerKinds) {
        // The match is exact, including case.
        if (entry.name == node.KindName()) return entry.kind;
    }
    return ControlKind::kColumn;
}

// Reads a layout hint as a number, and gives nothing unless the entire text is one. "8" gives 8.0,
// while "8px" stops at the p and " 8" fails at once, because from_chars skips no spaces.
std::optional<double> NumberHint(const ui::UI_Node& node, std::string_view name) {
    const std::string text = node.GetLayoutProperty(name);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// The initialisers follow the order of the fields in LayoutHints. Five of them share one type, so
// reordering the fields there would swap hints without a compile error.
LayoutHints HintsOf(const ui::UI_Node& node) {
    return {NumberHint(node, "spacing"),         NumberHint(node, "horizontalSpacing"),
            NumberHint(node, "verticalSpacing"), NumberHint(node, "minWidth"),
            NumberHint(node, "minHeight"),       node.GetLayoutProperty("horizontal"),
            node.GetLayoutProperty("vertical")};
}

// Compares exactly, so a missing hint, or one spelled "Accept", leaves the button plain.
ButtonRole RoleOf(const ui::UI_Node& node) {
    const std::string role = node.GetLayoutProperty(kButtonRoleHint);
    if (role == "accept") return ButtonRole::kAccept;
    if (role == "reject") return ButtonRole::kReject;
    return ButtonRole::kPlain;
}

// Leaves enabled alone; DescribeKindAndState sets it for all controls in one place.
void DescribeNumberField(const ui::UI_NumberEdit& field, ControlDescription& description) {
    description.kind = ControlKind::kNumberField;
    description.label = field.GetLabel();
    description.unit = field.GetPostLabel();
    description.value = field.GetValue();
    description.valueText = field.GetDisplayText();
    description.minimum = field.GetMinValue();
    description.maximum = field.GetMaxValue();
    description.increment = field.GetIncrement();
    description.decimalPlaces = field.GetDecimalPlaces();
}

// The first cast that succeeds decides the kind, so a class derived from another one tested here
// must come before it.
void DescribeKindAndState(const ui::UI_Node& node, ControlDescription& description) {
    if (const auto* dialog = dynamic_cast<const ui::UI_Dialog*>(&node)) {
        description.kind = ControlKind::kDialog;
        description.label = dialog->GetTitle();
    } else if (const auto* button = dynamic_cast<const ui::UI_RadioButton*>(&node)) {
        description.kind = ControlKind::kRadioButton;
        description.label = button->GetText();
        // Any value other than kRadioValueOn reads as unchecked.
        description.checked = button->GetValue() == ui::kRadioValueOn;
    } else if (const auto* field = dynamic_cast<const ui::UI_NumberEdit*>(&node)) {
        DescribeNumberField(*field, description);
    } else if (const auto* popup = dynamic_cast<const ui::UI_Popup*>(&node)) {
        description.kind = ControlKind::kPopup;
        description.label = popup->GetLabel();
        description.entries = popup->GetItems();
        description.selectedItem = popup->GetValue();
    } else if (const auto* pushButton = dynamic_cast<const ui::UI_Button*>(&node)) {
        description.kind = ControlKind::kButton;
        description.label = pushButton->GetText();
        description.role = RoleOf(node);
    } else {
        // What is none of the classes above is told apart by its kind name; the label stays empty
        // unless the node is a UI_Container.
        description.kind = ContainerKindOf(node);
        if (const auto* container = dynamic_cast<const ui::UI_Container*>(&node)) {
            description.label = container->GetTitle();
        }
    }
    // Stands outside the chain so that it applies whichever branch ran. Nodes that are not
    // controls keep the default, enabled.
    if (const auto* control = dynamic_cast<const ui::UI_ControlView*>(&node)) {
        description.enabled = !control->IsDisabled() && !control->IsDetached();
    }
}

}  // namespace

// Fields that the kind does not use keep their defaults: a button has a minimum and maximum of 0
// and no entries. Read kind before relying on them.
ControlDescription DescribeControl(ui::UI_Node& node) {
    ControlDescription description;
    description.node = ui::UI_Node::Ptr(&node);
    description.identifier = node.GetIdentifier();
    description.layout = HintsOf(node);
    DescribeKindAndState(node, description);
    return description;
}

// Goes depth first, parent before children, with one level of recursion for each level of the
// tree.
ControlDescription DescribeControlTree(ui::UI_Node& root) {
    ControlDescription description = DescribeControl(root);
    for (const ui::UI_Node::Ptr& child : root.GetChildren()) {
        // Child pointers are followed without a test, so the list must hold no null.
        description.children.push_back(DescribeControlTree(*child));
    }
    return description;
}

}  // namespace kelui::host
