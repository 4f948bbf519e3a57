/*
 * Builds the settings record for a new clip and words its content for people. CreateClipSettings
 * first finds out whether the module has settings to edit, takes the defaults from EditSettings or
 * else from DescribeClip, puts in the channel layout and lets the dialog work on the result.
 * AudioContent and AudioKind branch on the same mode field, so their texts fit together.
 */
#include "Clip/ClipSettings.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>

#include "Base/HostErrors.h"
#include "Clip/DialogDriver.h"
#include "Clip/IdentificationFormats.h"
#include "Clip/ModuleStatus.h"
#include "Clip/WindowedDialog.h"
#include "ImportSelector.h"

namespace barsandtone::clip {
namespace {

// False when the module offers no settings editing at all.
bool OffersSettings(const hostkit::Importer& importer) {
    SettingsRequest request{};
    const int32_t answer = importer.EditSettings(request);
    if (answer == status::kUnsupported) return false;
    RequireDone("EditSettings (size query)", answer);
    // Later calls hand over exactly one ToneSettings as storage, so any other size, larger or
    // smaller, ends here.
    if (request.settingsSize != static_cast<int32_t>(sizeof(ToneSettings))) {
        throw HostError("the module asks for " + std::to_string(request.settingsSize) +
                        " bytes of settings storage; this host keeps " +
                        std::to_string(sizeof(ToneSettings)));
    }
    return true;
}

ToneSettings EditedDefaults(const hostkit::Importer& importer, float sampleRate) {
    ToneSettings storage{};
    RequireDone("EditSettings", importer.EditSettings(storage, true, sampleRate));
    return storage;
}

// What a clip without a stored record holds: the module's private copy, made
// from its defaults at the rate the host proposes.
ToneSettings DescribedDefaults(const hostkit::Importer& importer, float sampleRate) {
    ClipInfoRecord record{};
    record.audioSampleRate = sampleRate;
    RequireDone("DescribeClip", importer.DescribeClip(record));
    ToneSettings* copy = record.privateSettings;
    if (copy == nullptr) throw HostError("the module described a clip without its settings");
    // Copied by value before the release, since the pointer must not be used afterwards.
    const ToneSettings defaults = *copy;
    importer.ReleaseSettingsCopy(copy);
    return defaults;
}

// The UI library holds one dialog driver for the whole process, so clips
// made on several threads at once (a media framework's elements) take the
// module's dialog in turn.
std::mutex& DialogTurn() {
    static std::mutex turn;
    return turn;
}

}  // namespace

ClipSettings CreateClipSettings(const hostkit::Importer& importer, float sampleRate,
                                int32_t channelCount, const DialogChoices& choices) {
    const bool offersSettings = OffersSettings(importer);
    if (!offersSettings && choices.Any()) {
        throw HostError(
            "the module offers no settings (it answers EditSettings with \"unsupported\"), so "
            "--dialog, --frequency, --level and --identify cannot reach it");
    }
    ClipSettings settings{offersSettings ? EditedDefaults(importer, sampleRate)
                                         : DescribedDefaults(importer, sampleRate),
                          offersSettings};
    // The layout goes in before the dialog opens, because what the dialog offers depends on it:
    // some layouts get steady tones only.
    settings.record.channelCount = channelCount;
    settings.record.channelType = ChannelTypeForCount(channelCount);
    if (choices.Any()) {
        // Held for both kinds of dialog, so a windowed one and a driven one cannot overlap.
        // EditInDialog takes its own lock inside this one.
        const std::scoped_lock turn(DialogTurn());
        if (choices.inWindow) {
            EditInWindow(importer, settings.record, choices.showQtMessages);
        } else {
            EditInDialog(importer, settings.record, choices);
        }
    }
    return settings;
}

std::string AudioContent(const ToneSettings& settings) {
    if (settings.mode == kModeIdentifyChannels) {
        for (const IdentificationFormat& format : IdentificationFormats()) {
            if (format.index == settings.identifierFormat) return std::string(format.displayName);
        }
        // A format that the host's table does not list is still told apart, by its number.
        return "channel identification format " + std::to_string(settings.identifierFormat);
    }
    std::array<char, 96> text{};
    // The amplitude is linear, so 0.5 reads as 20 × log10(0.5) = -6.02 dBFS, and 0 comes out as
    // minus infinity rather than as a number.
    std::snprintf(text.data(), text.size(), "%g Hz at %.2f dBFS",
                  static_cast<double>(settings.frequency),
                  20.0 * std::log10(static_cast<double>(settings.amplitude)));
    return text.data();
}

std::string AudioKind(const ToneSettings& settings) {
    return settings.mode == kModeIdentifyChannels ? "channel identification, " : "steady tone, ";
}

}  // namespace barsandtone::clip
