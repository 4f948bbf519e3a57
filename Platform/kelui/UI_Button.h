#pragma once

#include "PlatformExport.h"
#include "kelcore/UTF16String.h"
#include "kelui/UI_ControlView.h"

namespace kelui::ui {

// A push button; pressing it notifies. [the UI thread]
class PLATFORM_API UI_Button : public UI_ControlView {
  public:
    UI_Button();
    ~UI_Button() override;
    std::string_view KindName() const override;

    const kelcore::UTF16String& GetText() const noexcept { return mText; }
    void SetText(kelcore::UTF16String text) { mText = std::move(text); }

  private:
    kelcore::UTF16String mText;
};

}  // namespace kelui::ui
