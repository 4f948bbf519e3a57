#pragma once

#include <string>
#include <vector>

#include "ORVFoundation/ObjectPtr.h"
#include "kelcore/UTF16String.h"
#include "kelui/SupplierInterface.h"
#include "kelui/UI_Node.h"

// Runs the modal tone settings dialog built from the layout dialogName: reads
// the record from the exchange, which must offer IToneSettingsDialogDataExchange
// (a contract), and on OK stores the edited record into it, on Cancel marks
// it cancelled. Without a layout of that name nothing is shown and the
// exchange is left alone. The layout is looked up in this module;
// bundleIdentifier is not used for it. Returns after the dialog has closed.
// [the selector's thread; modal]
void HandleToneSettingsDialog(const kelcore::UTF16String& dialogName,
                              const std::string& bundleIdentifier,
                              ORV::ObjectPtr<ORVUnknown> exchangePtr,
                              const kelui::ui::SupplierInterface* drawSupplier,
                              kelui::ui::UI_Node* parentNode);

// The bytes of this module's layout script named dialogName, unchanged; empty
// when the module carries none of that name. [any thread]
std::vector<char> LoadLayoutScript(const std::string& bundleIdentifier,
                                   const kelcore::UTF16String& dialogName);
