/*
 * Gives the hot text field its own kind name in place of the inherited one.
 */
#include "kelui/UI_HotTextNumber.h"

namespace kelui::ui {

UI_HotTextNumber::UI_HotTextNumber() = default;
UI_HotTextNumber::~UI_HotTextNumber() = default;
std::string_view UI_HotTextNumber::KindName() const {
    return "kel_hot_text_number";
}

}  // namespace kelui::ui
