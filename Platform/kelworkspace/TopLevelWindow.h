#pragma once

#include "PlatformExport.h"
#include "kelcore/UTF16String.h"
#include "kelui/UI_Node.h"

namespace kelworkspace::workspace {

// A top-level window of the host's workspace; dialogs are shown over it.
// [the UI thread]
class PLATFORM_API TopLevelWindow : public kelui::ui::UI_Node {
  public:
    explicit TopLevelWindow(kelcore::UTF16String title);
    ~TopLevelWindow() override;
    std::string_view KindName() const override;

    const kelcore::UTF16String& GetTitle() const noexcept { return mTitle; }

  private:
    kelcore::UTF16String mTitle;
};

}  // namespace kelworkspace::workspace
