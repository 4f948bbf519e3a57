#pragma once

#include "PlatformExport.h"
#include "kelui/UI_NumberEdit.h"

namespace kelui::ui {

// Hot text over a numeric field: the value is shown as text that the user
// edits in place or drags by the increment; its limits may change while the
// field is shown. [the UI thread]
template <class NumberEdit>
class UI_HotTextNumberT : public NumberEdit {
  public:
    void SetMinValue(double minValue) noexcept {
        NumberEdit::SetLimits(minValue, NumberEdit::GetMaxValue());
    }
    void SetMaxValue(double maxValue) noexcept {
        NumberEdit::SetLimits(NumberEdit::GetMinValue(), maxValue);
    }
};

class PLATFORM_API UI_HotTextNumber : public UI_HotTextNumberT<UI_NumberEdit> {
  public:
    UI_HotTextNumber();
    ~UI_HotTextNumber() override;
    std::string_view KindName() const override;
};

}  // namespace kelui::ui
