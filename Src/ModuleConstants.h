#pragma once

#include <string>

#include "kelcore/UTF16String.h"

// The module's constants, built during static initialisation, before the host
// can send a request, and read-only from then on. [any thread]

// The plug-in's bundle identifier, in reverse-domain form.
extern const std::string kBundleIdentifier;

// The names of the two settings layouts; only the one with identifiers is
// carried as a layout script.
extern const kelcore::UTF16String kToneSettingsDialogName;
extern const kelcore::UTF16String kToneSettingsWithIdentifiersDialogName;

// The identifiers of the settings dialog's controls.
extern const std::string kSteadyTonesBtnID;
extern const std::string kIdentifyChannelsBtnID;
extern const std::string kFrequencyHotTextNumberID;
extern const std::string kAmplitudeHotTextNumberID;
extern const std::string kIdentifierFormatPopupID;
extern const std::string kOkButtonID;
extern const std::string kCancelButtonID;
