#pragma once

#include "PlatformExport.h"

namespace kelui::ui {

class UI_Dialog;

// What presents views to the user: it shows a dialog and lets the user work
// with it. [the UI thread]
class PLATFORM_API SupplierInterface {
  public:
    SupplierInterface();
    virtual ~SupplierInterface();
    SupplierInterface(const SupplierInterface&) = delete;
    SupplierInterface& operator=(const SupplierInterface&) = delete;

    // Opens the dialog and returns once it has been closed.
    virtual void RunModal(UI_Dialog& dialog) const = 0;
};

}  // namespace kelui::ui
