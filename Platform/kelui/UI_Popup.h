#pragma once

#include <cstdint>
#include <vector>

#include "PlatformExport.h"
#include "kelcore/UTF16String.h"
#include "kelui/UI_ControlView.h"

namespace kelui::ui {

// A popup menu of text entries. Entries are numbered from 0 in the order they
// are added; the popup's value is the number of the selected entry.
// [the UI thread]
class PLATFORM_API UI_Popup : public UI_ControlView {
  public:
    struct Item {
        int64_t value;
        kelcore::UTF16String text;
    };

    UI_Popup();
    ~UI_Popup() override;
    std::string_view KindName() const override;

    // Appends an entry and answers its item value.
    int64_t AddItem(const kelcore::UTF16String& text);
    void RemoveAllItems() noexcept;
    const std::vector<Item>& GetItems() const noexcept { return mItems; }

    // Selects the entry with this item value; a value that names no entry
    // selects none.
    void SetValue(int64_t value) noexcept { mValue = value; }
    int64_t GetValue() const noexcept { return mValue; }
    // The selected entry, or null.
    const Item* GetSelectedItem() const noexcept;

    const kelcore::UTF16String& GetLabel() const noexcept { return mLabel; }
    void SetLabel(kelcore::UTF16String label) { mLabel = std::move(label); }

  private:
    std::vector<Item> mItems;
    int64_t mValue = 0;
    kelcore::UTF16String mLabel;
};

}  // namespace kelui::ui
