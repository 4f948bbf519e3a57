/*
 * Gives the button its kind name, a view of static text.
 */
#include "kelui/UI_Button.h"

namespace kelui::ui {

UI_Button::UI_Button() = default;
UI_Button::~UI_Button() = default;
std::string_view UI_Button::KindName() const {
    return "button";
}

}  // namespace kelui::ui
