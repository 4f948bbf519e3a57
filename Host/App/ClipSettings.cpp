#include "ClipSettings.h"

#include <string>

#include "DialogDriver.h"
#include "HostErrors.h"
#include "ModuleStatus.h"

namespace barsandtone {
namespace {

void RequireSettingsSize(const hostkit::Importer& importer) {
    SettingsRequest request{};
    RequireDone("EditSettings (size query)", importer.EditSettings(request));
    if (request.settingsSize != static_cast<int32_t>(sizeof(ToneSettings))) {
        throw HostError("the module asks for " + std::to_string(request.settingsSize) +
                        " bytes of settings storage; this host keeps " +
                        std::to_string(sizeof(ToneSettings)));
    }
}

}  // namespace

ToneSettings CreateClipSettings(const hostkit::Importer& importer, float sampleRate,
                                int32_t channelCount, const DialogChoices& choices) {
    RequireSettingsSize(importer);
    ToneSettings storage{};
    RequireDone("EditSettings", importer.EditSettings(storage, true, sampleRate));
    storage.channelCount = channelCount;
    storage.channelType = ChannelTypeForCount(channelCount);
    if (choices.Any()) EditInDialog(importer, storage, choices);
    return storage;
}

}  // namespace barsandtone
