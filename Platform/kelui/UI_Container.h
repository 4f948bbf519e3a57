#pragma once

#include <string>

#include "PlatformExport.h"
#include "kelcore/UTF16String.h"
#include "kelui/UI_Node.h"

namespace kelui::ui {

// A node that arranges its children: a column, a row, a group box. Only the
// title (of group boxes) is shown as text. [the UI thread]
class PLATFORM_API UI_Container : public UI_Node {
  public:
    explicit UI_Container(std::string kind);
    ~UI_Container() override;
    std::string_view KindName() const override;

    const kelcore::UTF16String& GetTitle() const noexcept { return mTitle; }
    void SetTitle(kelcore::UTF16String title) { mTitle = std::move(title); }

  private:
    std::string mKind;
    kelcore::UTF16String mTitle;
};

// A container whose radio buttons (its descendants outside any nested group)
// are mutually exclusive: selecting one deselects the others.
class PLATFORM_API UI_RadioButtonGroup : public UI_Container {
  public:
    UI_RadioButtonGroup();
    ~UI_RadioButtonGroup() override;
};

}  // namespace kelui::ui
