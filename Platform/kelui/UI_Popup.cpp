/*
 * Keeps popup entries and finds the selected one by its number.
 */
#include "kelui/UI_Popup.h"

namespace kelui::ui {

UI_Popup::UI_Popup() = default;
UI_Popup::~UI_Popup() = default;
std::string_view UI_Popup::KindName() const {
    return "kel_popup";
}

int64_t UI_Popup::AddItem(const kelcore::UTF16String& text) {
    // The count before appending is the new number: the third entry gets 2.
    const auto value = static_cast<int64_t>(mItems.size());
    mItems.push_back({value, text});
    return value;
}

void UI_Popup::RemoveAllItems() noexcept {
    // The value stays, so a refilled popup selects the entry that gets the same number.
    mItems.clear();
}

const UI_Popup::Item* UI_Popup::GetSelectedItem() const noexcept {
    for (const Item& item : mItems) {
        if (item.value == mValue) return &item;
    }
    return nullptr;
}

}  // namespace kelui::ui
