#pragma once

#include "PlatformExport.h"

namespace kelui::ui {

class UI_ControlView;

// A notification that the UI library hands to change handlers.
class PLATFORM_API Message {
  public:
    Message();
    virtual ~Message();
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;
};

// A control changed its value, or (buttons) was pressed, by the user's action.
class PLATFORM_API UI_ControlChangedMessage : public Message {
  public:
    explicit UI_ControlChangedMessage(UI_ControlView& control);
    ~UI_ControlChangedMessage() override;

    UI_ControlView& GetControl() const noexcept { return mControl; }

  private:
    UI_ControlView& mControl;
};

}  // namespace kelui::ui
