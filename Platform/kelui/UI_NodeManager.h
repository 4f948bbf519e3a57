#pragma once

#include "PlatformExport.h"
#include "kelui/SupplierInterface.h"

namespace kelui::ui {

// The UI library's manager of views. [any thread]
class PLATFORM_API UI_NodeManager {
  public:
    // The process's node manager. It exists from the library's start, so the
    // argument (create it if missing) changes nothing; never null.
    static UI_NodeManager* Get(bool createIfMissing);

    // The supplier that presents dialogs through the host's dialog driver
    // (kelui/DialogDriver.h); without a driver, a modal run ends at once as if
    // the user had closed the window.
    const SupplierInterface* GetDefaultDrawSupplier() const noexcept;

    UI_NodeManager(const UI_NodeManager&) = delete;
    UI_NodeManager& operator=(const UI_NodeManager&) = delete;

  private:
    UI_NodeManager();
    ~UI_NodeManager();
};

}  // namespace kelui::ui
