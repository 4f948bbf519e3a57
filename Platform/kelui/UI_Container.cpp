/*
 * Containers report the kind given at construction; the view from KindName points into the
 * container and must not outlive it.
 */
#include "kelui/UI_Container.h"

#include <utility>

namespace kelui::ui {

UI_Container::UI_Container(std::string kind) : mKind(std::move(kind)) {}
UI_Container::~UI_Container() = default;
std::string_view UI_Container::KindName() const {
    return mKind;
}

UI_RadioButtonGroup::UI_RadioButtonGroup() : UI_Container("kel_radio_button_group") {}
UI_RadioButtonGroup::~UI_RadioButtonGroup() = default;

}  // namespace kelui::ui
