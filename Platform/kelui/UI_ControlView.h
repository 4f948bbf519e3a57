#pragma once

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <vector>

#include "PlatformExport.h"
#include "kelui/Message.h"
#include "kelui/UI_Node.h"

namespace kelui::host {
struct UserActionAccess;
}

namespace kelui::ui {

// A control that the user acts on. Values that code sets never notify; each
// action of the user (through the installed dialog driver) notifies every
// registered handler once, in registration order. A control taken out of its
// dialog (the dialog torn down) drops its handlers, which may call into an
// object that is gone, and refuses the user from then on. [the UI thread]
class PLATFORM_API UI_ControlView : public UI_Node {
  public:
    using ChangeHandler = boost::function<void(Message*)>;

    UI_ControlView();
    ~UI_ControlView() override;

    // Registers a handler, called with a UI_ControlChangedMessage each time the
    // user changes the control or presses it. Empty handlers are ignored.
    void NotifyWhenChanged(boost::shared_ptr<ChangeHandler> handler);

    void SetDisabled(bool disabled) noexcept { mDisabled = disabled; }
    bool IsDisabled() const noexcept { return mDisabled; }
    bool IsDetached() const noexcept { return mDetached; }

  protected:
    // Calls the registered handlers; what they raise passes to the caller.
    void NotifyChanged();
    void OnDetached() noexcept override;

  private:
    friend struct kelui::host::UserActionAccess;

    std::vector<boost::shared_ptr<ChangeHandler>> mHandlers;
    bool mDisabled = false;
    bool mDetached = false;
};

}  // namespace kelui::ui
