/*
 * Defines the message classes' special members; a change message refers to its control without
 * owning it.
 */
#include "kelui/Message.h"

namespace kelui::ui {

Message::Message() = default;
Message::~Message() = default;

UI_ControlChangedMessage::UI_ControlChangedMessage(UI_ControlView& control) : mControl(control) {}
UI_ControlChangedMessage::~UI_ControlChangedMessage() = default;

}  // namespace kelui::ui
