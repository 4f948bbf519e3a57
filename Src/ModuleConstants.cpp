/*
 * Defines the strings that name the bundle, the settings layouts and the dialog's controls.
 */
#include "ModuleConstants.h"

#include "kelcore/AsciiToUTF16.h"

// Initialisation order between source files is not fixed, so static initialisers elsewhere must
// not read these constants.
const std::string kBundleIdentifier = "com.sorvane.importers.barsandtone";

// Converted once here, so later uses need no conversion.
const kelcore::UTF16String kToneSettingsDialogName =
    kelcore::utility::AsciiToUTF16("ToneSettingsDialog");
const kelcore::UTF16String kToneSettingsWithIdentifiersDialogName =
    kelcore::utility::AsciiToUTF16("ToneSettingsWithIdentifiersDialog");

const std::string kSteadyTonesBtnID = "steadyTonesBtn";
const std::string kIdentifyChannelsBtnID = "identifyChannelsBtn";
const std::string kFrequencyHotTextNumberID = "frequencyHotTextNumber";
const std::string kAmplitudeHotTextNumberID = "amplitudeHotTextNumber";
const std::string kIdentifierFormatPopupID = "identifierFormatPopup";
const std::string kOkButtonID = "okButton";
const std::string kCancelButtonID = "cancelButton";
