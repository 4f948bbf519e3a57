/*
 * Keeps the one installed dialog driver of the process and provides the actions by which a driver
 * plays the user. An action on a control first asks Reacts, then sets the new value if there is
 * one, and last notifies the control, so whatever responds already sees that value. A result of
 * false means that nothing was set or notified.
 */
#include "kelui/DialogDriver.h"

#include <charconv>
#include <cmath>
#include <mutex>
#include <utility>

namespace kelui::host {
namespace {

// The lock guards the pointer only, not the driver's own work.
struct DriverSlot {
    std::mutex lock;
    std::shared_ptr<DialogDriver> driver;
};

DriverSlot& TheSlot() {
    // Built on first use, so a driver can be installed even during static initialisation.
    static DriverSlot slot;
    return slot;
}

// A user can act on an enabled control of an open dialog, never on one taken
// out of its dialog.
bool Reacts(const ui::UI_ControlView& control) {
    if (control.IsDisabled() || control.IsDetached()) return false;
    const auto* dialog = ui::FindAncestor<ui::UI_Dialog>(control);
    // A control outside any dialog counts as reacting.
    return dialog == nullptr || !dialog->IsClosed();
}

}  // namespace

DialogDriver::DialogDriver() = default;
DialogDriver::~DialogDriver() = default;

FunctionDialogDriver::FunctionDialogDriver(std::function<void(ui::UI_Dialog&)> run)
    : mRun(std::move(run)) {}
FunctionDialogDriver::~FunctionDialogDriver() = default;

void FunctionDialogDriver::Run(ui::UI_Dialog& dialog) {
    // An empty function is allowed and makes the run do nothing.
    if (mRun) mRun(dialog);
}

std::shared_ptr<DialogDriver> InstallDialogDriver(std::shared_ptr<DialogDriver> driver) {
    std::lock_guard guard(TheSlot().lock);
    // The old driver leaves through the return value, so if this was its last reference, it is
    // destroyed after the lock is released.
    return std::exchange(TheSlot().driver, std::move(driver));
}

std::shared_ptr<DialogDriver> InstalledDialogDriver() {
    std::lock_guard guard(TheSlot().lock);
    return TheSlot().driver;
}

// Nested scopes must end in reverse order, as each puts back the driver it found.
ScopedDialogDriver::ScopedDialogDriver(std::shared_ptr<DialogDriver> driver)
    : mPrevious(InstallDialogDriver(std::move(driver))) {}

ScopedDialogDriver::ScopedDialogDriver(std::function<void(ui::UI_Dialog&)> run)
    : ScopedDialogDriver(std::make_shared<FunctionDialogDriver>(std::move(run))) {}

ScopedDialogDriver::~ScopedDialogDriver() {
    InstallDialogDriver(std::move(mPrevious));
}

void UserActionAccess::Notify(ui::UI_ControlView& control) {
    control.NotifyChanged();
}

bool TypeValue(ui::UI_NumberEdit& field, double value) {
    // NaN is refused here for both ways of typing; TypeText also refuses infinities.
    if (!Reacts(field) || std::isnan(value)) return false;
    field.SetValue(value);
    UserActionAccess::Notify(field);
    return true;
}

bool TypeText(ui::UI_NumberEdit& field, std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    // "  12.5 " has first 2 and last 5, so 4 characters stay. Only spaces are trimmed; a tab makes
    // the parse fail.
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "12,5" stops at the comma and is refused, whatever the locale.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return false;
    }
    return TypeValue(field, value);
}

// Notifies even if the button was already on, and does not itself touch the other buttons.
bool SelectRadioButton(ui::UI_RadioButton& button) {
    if (!Reacts(button)) return false;
    button.SetValue(ui::kRadioValueOn);
    UserActionAccess::Notify(button);
    return true;
}

bool PickPopupItem(ui::UI_Popup& popup, const kelcore::UTF16String& text) {
    for (const auto& item : popup.GetItems()) {
        // With duplicate texts the first entry decides. The overload for values makes the Reacts
        // check.
        if (item.text == text) return PickPopupItem(popup, item.value);
    }
    return false;
}

bool PickPopupItem(ui::UI_Popup& popup, int64_t itemValue) {
    if (!Reacts(popup)) return false;
    for (const auto& item : popup.GetItems()) {
        if (item.value == itemValue) {
            popup.SetValue(item.value);
            UserActionAccess::Notify(popup);
            // Leaving at once keeps the loop off a list that the notification may have changed.
            return true;
        }
    }
    return false;
}

// A button has no value to set; the notification is the press.
bool PressButton(ui::UI_Button& button) {
    if (!Reacts(button)) return false;
    UserActionAccess::Notify(button);
    return true;
}

bool CloseWindow(ui::UI_Dialog& dialog) {
    // Only the closed state counts here, so a second close returns false.
    if (dialog.IsClosed()) return false;
    dialog.Close();
    return true;
}

}  // namespace kelui::host
