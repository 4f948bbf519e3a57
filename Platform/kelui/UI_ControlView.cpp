#include "kelui/UI_ControlView.h"

#include <utility>

namespace kelui::ui {

UI_ControlView::UI_ControlView() = default;
UI_ControlView::~UI_ControlView() = default;

void UI_ControlView::NotifyWhenChanged(boost::shared_ptr<ChangeHandler> handler) {
    if (handler && !handler->empty()) mHandlers.push_back(std::move(handler));
}

void UI_ControlView::OnDetached() noexcept {
    mHandlers.clear();
    mDetached = true;
}

void UI_ControlView::NotifyChanged() {
    // A copy, so that a handler may register another without invalidating the walk.
    const auto handlers = mHandlers;
    UI_ControlChangedMessage message(*this);
    for (const auto& handler : handlers) (*handler)(&message);
}

}  // namespace kelui::ui
