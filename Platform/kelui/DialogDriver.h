#pragma once

#include <boost/intrusive_ptr.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "PlatformExport.h"
#include "kelcore/UTF16String.h"
#include "kelui/UI_Button.h"
#include "kelui/UI_Dialog.h"
#include "kelui/UI_NumberEdit.h"
#include "kelui/UI_Popup.h"
#include "kelui/UI_RadioButton.h"

// Host side of kelui: the user at the screen. There is no screen here; the host
// installs a dialog driver, and every modal run of the default draw supplier
// hands the open dialog to it. The driver finds controls by identifier and acts
// on them as a user would, through the user actions below, which fire the
// controls' change notifications. When the driver returns and the dialog is
// still open, the user closes the window. Without a driver a modal run ends at
// once as a window close. Plug-ins never call these.
namespace kelui::host {

// A user for modal runs. Run is called on the thread of the modal run, once per
// run, with the open dialog; what it raises leaves the modal run.
class PLATFORM_API DialogDriver {
  public:
    DialogDriver();
    virtual ~DialogDriver();
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    virtual void Run(ui::UI_Dialog& dialog) = 0;
};

// A driver that calls a function with the open dialog.
class PLATFORM_API FunctionDialogDriver final : public DialogDriver {
  public:
    explicit FunctionDialogDriver(std::function<void(ui::UI_Dialog&)> run);
    ~FunctionDialogDriver() override;
    void Run(ui::UI_Dialog& dialog) override;

  private:
    std::function<void(ui::UI_Dialog&)> mRun;
};

// Installs the driver for every later modal run, or none (null). Answers the
// one it replaces. [any thread]
PLATFORM_API std::shared_ptr<DialogDriver> InstallDialogDriver(
    std::shared_ptr<DialogDriver> driver);
// The installed driver, or null. [any thread]
PLATFORM_API std::shared_ptr<DialogDriver> InstalledDialogDriver();

// Installs a driver for its own lifetime and then brings back the one before.
class PLATFORM_API ScopedDialogDriver {
  public:
    explicit ScopedDialogDriver(std::shared_ptr<DialogDriver> driver);
    explicit ScopedDialogDriver(std::function<void(ui::UI_Dialog&)> run);
    ~ScopedDialogDriver();
    ScopedDialogDriver(const ScopedDialogDriver&) = delete;
    ScopedDialogDriver& operator=(const ScopedDialogDriver&) = delete;

  private:
    std::shared_ptr<DialogDriver> mPrevious;
};

// The control with this identifier anywhere in the dialog, when it is a T; null
// when there is none or it is of another kind.
template <class T>
boost::intrusive_ptr<T> FindControl(const ui::UI_Dialog& dialog, std::string_view identifier) {
    const ui::UI_Node::Ptr node = dialog.FindNode(identifier, true);
    return boost::intrusive_ptr<T>(dynamic_cast<T*>(node.get()));
}

// The user's actions. Each one that is carried out fires the control's change
// notification once (also when the value stays the same, as a real field
// reports an edit) and answers true. A control that is disabled, whose dialog
// is closed, or that was taken out of its dialog (kept past the dialog's end),
// does not react: nothing changes and the answer is false.

// Types a value into the field; the field clamps it into its range. A NaN is
// not a number the field takes: refused.
PLATFORM_API bool TypeValue(ui::UI_NumberEdit& field, double value);
// Types text into the field and commits it, as a user does. The field takes a
// decimal number ("12", "-3.5", "1e3"; spaces around it allowed) and clamps it
// into its range; any other text, an empty one included, is refused: the field
// keeps its value and notifies nothing.
PLATFORM_API bool TypeText(ui::UI_NumberEdit& field, std::string_view text);
// Clicks the radio button: it becomes selected and its group deselects the rest.
PLATFORM_API bool SelectRadioButton(ui::UI_RadioButton& button);
// Picks the first entry with exactly this text; refused when there is none.
PLATFORM_API bool PickPopupItem(ui::UI_Popup& popup, const kelcore::UTF16String& text);
// Picks the entry with this item value; refused when there is none.
PLATFORM_API bool PickPopupItem(ui::UI_Popup& popup, int64_t itemValue);
PLATFORM_API bool PressButton(ui::UI_Button& button);
// Closes the window without any button; notifies nothing.
PLATFORM_API bool CloseWindow(ui::UI_Dialog& dialog);

// The one door through which user actions reach a control's notification.
struct PLATFORM_API UserActionAccess {
    static void Notify(ui::UI_ControlView& control);
};

}  // namespace kelui::host
