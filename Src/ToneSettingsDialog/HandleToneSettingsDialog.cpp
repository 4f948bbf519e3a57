/*
 * Loads a layout script from this module's resources and runs the modal dialog built from it. The
 * record travels through the exchange alone: the dialog reads it on construction and stores it
 * again on OK. Nothing is returned, so the caller learns the outcome from the exchange.
 */
#include <sstream>
#include <string>

#include "ModuleConstants.h"
#include "ModuleHandle.h"
#include "ToneSettingsDialog/ToneSettingsDialog.h"
#include "ToneSettingsDialog/ToneSettingsDialogImpl.h"
#include "kelcore/AsciiToUTF16.h"
#include "kelcore/ContractCheck.h"
#include "kelcore/ModuleResources.h"

std::vector<char> LoadLayoutScript(const std::string& /*bundleIdentifier*/,
                                   const kelcore::UTF16String& dialogName) {
    std::vector<char> script;
    kelcore::utility::GetBinaryFromModule(ThisModuleHandle(), dialogName,
                                          kelcore::utility::AsciiToUTF16("vesk"), script);
    return script;
}

void HandleToneSettingsDialog(const kelcore::UTF16String& dialogName,
                              const std::string& bundleIdentifier,
                              ORV::ObjectPtr<ORVUnknown> exchangePtr,
                              const kelui::ui::SupplierInterface* drawSupplier,
                              kelui::ui::UI_Node* parentNode) {
    const ORV::ObjectPtr<IToneSettingsDialogDataExchange> dataExchange(exchangePtr);
    KELCORE_CHECK_CONTRACT(dataExchange != NULL, "HandleToneSettingsDialog");
    const std::vector<char> script = LoadLayoutScript(bundleIdentifier, dialogName);
    std::stringstream stream;
    // Leaves before a dialog object exists, so the exchange still holds the caller's record and no
    // cancelled mark is set.
    if (script.empty()) return;
    stream << std::string(script.begin(), script.end());
    ToneSettingsDialogImpl dialog(dialogName, drawSupplier, parentNode, dataExchange);
    dialog.ParseVeskScript(stream, false);
}
