#pragma once

#include "CommandLine.h"
#include "HostKit/Importer.h"
#include "ToneSettings.h"

namespace barsandtone {

// Edits the stored record through the module's settings dialog (EditSettings
// with the dialog), with a dialog driver that acts as the user would: it picks
// steady tones or channel identification, types the frequency and level or
// picks the format by its display name, and presses OK. Raises UsageError when
// the dialog does not appear or does not offer what was chosen (the storage is
// then left as it was), HostError when the module refuses the request.
void EditInDialog(const hostkit::Importer& importer, ToneSettings& storage,
                  const DialogChoices& choices);

}  // namespace barsandtone
