/*
 * Gives the dialog its kind name, a view of static text.
 */
#include "kelui/UI_Dialog.h"

namespace kelui::ui {

UI_Dialog::UI_Dialog() = default;
UI_Dialog::~UI_Dialog() = default;
std::string_view UI_Dialog::KindName() const {
    return "kel_dialog";
}

}  // namespace kelui::ui
