/*
 * Connects modal runs to the installed dialog driver. Callers get the process-wide manager, ask it
 * for the supplier and run a dialog through that.
 */
#include "kelui/UI_NodeManager.h"

#include "kelui/DialogDriver.h"
#include "kelui/UI_Dialog.h"

namespace kelui::ui {
namespace {

class DriverSupplier final : public SupplierInterface {
  public:
    void RunModal(UI_Dialog& dialog) const override {
        dialog.Open();
        // The local shared pointer keeps the driver alive for the whole run, even if another one
        // is installed meanwhile.
        if (const auto driver = host::InstalledDialogDriver()) driver->Run(dialog);
        // Whatever the driver left open, the user closes.
        dialog.Close();
    }
};

}  // namespace

SupplierInterface::SupplierInterface() = default;
SupplierInterface::~SupplierInterface() = default;

UI_NodeManager::UI_NodeManager() = default;
UI_NodeManager::~UI_NodeManager() = default;

UI_NodeManager* UI_NodeManager::Get(bool /*createIfMissing*/) {
    static UI_NodeManager manager;
    return &manager;
}

const SupplierInterface* UI_NodeManager::GetDefaultDrawSupplier() const noexcept {
    // Initialised once, on first use, also when threads race here.
    static const DriverSupplier supplier;
    return &supplier;
}

}  // namespace kelui::ui
