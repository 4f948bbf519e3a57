#pragma once

#include "Clip/ClipRequest.h"
#include "HostKit/Importer.h"
#include "ToneSettings.h"
#include "kelui/UI_Dialog.h"

namespace barsandtone::clip {

// Acts on the open settings dialog as a user with these choices does, each
// action through the UI library's user actions so that the dialog hears of
// it: for a steady tone, clicks "steadyTonesBtn" (when the dialog has it) and
// types the frequency and the level in dB; for an identification sequence,
// clicks "identifyChannelsBtn" and picks the popup entry with the format's
// display name; then presses "okButton". Raises UsageError when the dialog
// does not offer a choice, HostError when it lacks a control it always has or
// a control does not react. [the dialog's thread, during its modal run]
void ActOnSettingsDialog(kelui::ui::UI_Dialog& dialog, const DialogChoices& choices);

// Edits the stored record through the module's settings dialog: EditSettings
// with the dialog, while a dialog driver that runs ActOnSettingsDialog stands
// in for the user. The storage takes the dialog's result only when all went
// well. Raises UsageError when no dialog appears (the module shows none for
// this channel layout) or it does not offer what was chosen, HostError when
// the module refuses the request; what the module raises passes through.
void EditInDialog(const hostkit::Importer& importer, ToneSettings& storage,
                  const DialogChoices& choices);

}  // namespace barsandtone::clip
