#pragma once

#include <cstdint>

#include "PlatformExport.h"
#include "kelcore/UTF16String.h"
#include "kelui/UI_ControlView.h"

namespace kelui::ui {

enum RadioValue : int32_t {
    kRadioValueOff = 0,  // not selected
    kRadioValueOn = 1,   // selected
};

// A radio button. Selecting it, by code or by the user, deselects the other
// buttons of its UI_RadioButtonGroup. [the UI thread]
class PLATFORM_API UI_RadioButton : public UI_ControlView {
  public:
    UI_RadioButton();
    ~UI_RadioButton() override;
    std::string_view KindName() const override;

    const kelcore::UTF16String& GetText() const noexcept { return mText; }
    void SetText(kelcore::UTF16String text) { mText = std::move(text); }

    RadioValue GetValue() const noexcept { return mValue; }
    // Any value other than kRadioValueOn deselects.
    void SetValue(RadioValue value);

  private:
    void DeselectOthersInGroup();

    kelcore::UTF16String mText;
    RadioValue mValue = kRadioValueOff;
};

}  // namespace kelui::ui
