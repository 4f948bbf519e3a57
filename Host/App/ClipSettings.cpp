/*
 * Obtains a new clip's settings record from the module and words its audio content for people.
 * CreateClipSettings first asks whether the module edits settings at all, which decides where the
 * defaults come from: EditSettings if it does, DescribeClip if not. The channel layout is then
 * written over the defaults, and only after that may a dialog change the record. A failing module
 * answer ends the sequence with an exception, so a returned record has passed every step.
 */
#include "ClipSettings.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "DialogDriver.h"
#include "HostErrors.h"
#include "ImportSelector.h"
#include "ModuleStatus.h"
#include "WindowedDialog.h"

namespace barsandtone {
namespace {

// False when the module offers no settings editing at all.
bool OffersSettings(const hostkit::Importer& importer) {
    // The zeroed request carries no storage, so the module only reports the size it needs.
    // "Unsupported" is a normal answer here and must be tested before RequireDone sees it.
    SettingsRequest request{};
    const int32_t answer = importer.EditSettings(request);
    if (answer == status::kUnsupported) return false;
    RequireDone("EditSettings (size query)", answer);
    // The size must match exactly, because later calls have the module work directly on a
    // ToneSettings held by this host.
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
    // The record is copied by value before the release, since the module's pointer must not be
    // read afterwards.
    const ToneSettings defaults = *copy;
    importer.ReleaseSettingsCopy(copy);
    return defaults;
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
    // The layout goes in before a dialog opens, so that the module gets it along with the record.
    settings.record.channelCount = channelCount;
    settings.record.channelType = ChannelTypeForCount(channelCount);
    if (choices.inWindow) {
        EditInWindow(importer, settings.record, choices.showQtMessages);
    } else if (choices.Any()) {
        EditInDialog(importer, settings.record, choices);
    }
    return settings;
}

std::string AudioContent(const ToneSettings& settings) {
    constexpr std::array<const char*, 4> kFormatNames = {
        "EBU Stereo (1000 Hz)", "EBU Stereo (400 Hz)", "EBU Multichannel (5.1)", "BLITS (5.1)"};
    const int32_t format = settings.identifierFormat;
    if (settings.mode == kModeIdentifyChannels) {
        // The format comes from the module's record, so it is checked before it indexes the table:
        // 2 gives "EBU Multichannel (5.1)", while 4 or -1 is reported by number.
        if (format < 0 || format >= static_cast<int32_t>(kFormatNames.size())) {
            return "channel identification format " + std::to_string(format);
        }
        return kFormatNames[format];
    }
    std::array<char, 96> text{};
    // The amplitude is linear with 1.0 as 0 dBFS, so 1000 Hz at 0.5 reads "1000 Hz at -6.02 dBFS".
    // An amplitude of 0 has a logarithm of minus infinity and prints as "-inf".
    std::snprintf(text.data(), text.size(), "%g Hz at %.2f dBFS",
                  static_cast<double>(settings.frequency),
                  20.0 * std::log10(static_cast<double>(settings.amplitude)));
    return text.data();
}

std::string AudioKind(const ToneSettings& settings) {
    return settings.mode == kModeIdentifyChannels ? "channel identification, " : "steady tone, ";
}

}  // namespace barsandtone
