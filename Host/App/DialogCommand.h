#pragma once

#include "App/DialogOptions.h"

namespace barsandtone::app {

// Has the module make the settings of a new clip as render does, shows its
// settings dialog as a window, draws the window into the PNG file and closes
// it with Cancel; answers the exit status. Raises UsageError when the module shows no dialog for
// the channel layout, HostError when the module, Qt or the file system fails.
int RunDialog(const DialogOptions& options);

}  // namespace barsandtone::app
