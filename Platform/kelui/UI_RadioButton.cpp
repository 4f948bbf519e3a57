/*
 * Switching a button on walks the tree below its enclosing group and switches the other buttons
 * off through the same setter, which starts no further walk for an off value.
 */
#include "kelui/UI_RadioButton.h"

#include "kelui/UI_Container.h"

namespace kelui::ui {
namespace {

// Deselects the radio buttons below node that belong to group, except keep.
void DeselectBelow(const UI_Node& node, const UI_RadioButtonGroup& group,
                   const UI_RadioButton& keep) {
    for (const UI_Node::Ptr& child : node.GetChildren()) {
        if (auto* button = dynamic_cast<UI_RadioButton*>(child.get())) {
            // The ancestor test spares a button whose lookup yields a different group, such as one
            // nested below this group.
            if (button != &keep && FindAncestor<UI_RadioButtonGroup>(*button) == &group) {
                button->SetValue(kRadioValueOff);
            }
        }
        DeselectBelow(*child, group, keep);
    }
}

}  // namespace

UI_RadioButton::UI_RadioButton() = default;
UI_RadioButton::~UI_RadioButton() = default;
std::string_view UI_RadioButton::KindName() const {
    return "kel_radio_button";
}

void UI_RadioButton::SetValue(RadioValue value) {
    mValue = value == kRadioValueOn ? kRadioValueOn : kRadioValueOff;
    if (mValue == kRadioValueOn) DeselectOthersInGroup();
}

void UI_RadioButton::DeselectOthersInGroup() {
    // A button outside a group simply keeps its new value.
    if (const auto* group = FindAncestor<UI_RadioButtonGroup>(*this)) {
        DeselectBelow(*group, *group, *this);
    }
}

}  // namespace kelui::ui
