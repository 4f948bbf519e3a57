#include <cstring>

#include "Handlers.h"
#include "ImportSelector.h"
#include "ModuleConstants.h"
#include "ToneSettingsDialog/ToneSettingsDialog.h"
#include "ToneSettingsDialog/ToneSettingsDialogDataExchange.h"
#include "kelui/UI_NodeManager.h"
#include "kelworkspace/WorkspaceUtils.h"

namespace {

// The layout for the clip's channel layout: the identification formats exist
// for stereo and 5.1 only.
const kelcore::UTF16String& LayoutNameFor(const ToneSettings& settings) {
    const bool hasFormats =
        settings.channelType == kChannelTypeStereo || settings.channelType == kChannelType51;
    return hasFormats ? kToneSettingsWithIdentifiersDialogName : kToneSettingsDialogName;
}

// Shows the settings in the modal dialog over the host's main window and
// answers what the user chose; Cancel, a window close or a missing layout
// give the settings back as they were.
ToneSettings EditInDialog(const ToneSettings& stored) {
    ToneSettings settings = stored;
    const ORV::ObjectPtr<ToneSettingsDialogDataExchange> exchange =
        CreateToneSettingsDialogDataExchange();
    exchange->SetSettings(settings);
    const auto mainWindow = kelworkspace::workspace::WorkspaceUtils::FindMainTopLevelWindow();
    kelui::ui::UI_Node* const parent = mainWindow.get();
    ORV::ObjectPtr<ORVUnknown> unknown(exchange);
    const kelui::ui::SupplierInterface* const drawSupplier =
        kelui::ui::UI_NodeManager::Get(false)->GetDefaultDrawSupplier();
    HandleToneSettingsDialog(LayoutNameFor(settings), kBundleIdentifier, std::move(unknown),
                             drawSupplier, parent);
    if (!exchange->WasCancelled()) exchange->GetSettings(settings);
    return settings;
}

}  // namespace

// Answers the record's size, or fills the host's storage with the defaults
// (skipDialog) or with what the user chose. The storage is written only after
// the dialog has returned, so an exception from it leaves the storage as it
// was. [the host's UI thread; modal. The size query on any thread]
int32_t HandleSettingsRequest(SettingsRequest& request) {
    ToneSettings* const storage = request.settingsBuffer;
    if (storage == nullptr) {
        request.settingsSize = static_cast<int32_t>(sizeof(ToneSettings));
        return status::kDone;
    }
    ToneSettings settings = kDefaultToneSettings;
    if (request.skipDialog != 0) {
        settings.sampleRate = request.hostSampleRate;
        settings.channelType = kChannelTypeStereo;
        settings.channelCount = 2;
    } else {
        std::memcpy(&settings, storage, sizeof settings);
        settings = EditInDialog(settings);
    }
    std::memcpy(storage, &settings, sizeof settings);
    return status::kDone;
}
