#pragma once

#include "DialogOptions.h"

namespace barsandtone {

// Has the module make the settings of a new clip as render does, shows its
// settings dialog as a window, draws the window into the PNG file and closes
// it with Cancel. Raises UsageError when the module shows no dialog for the
// channel layout, HostError when the module, Qt or the file system fails.
void RunDialog(const DialogOptions& options);

}  // namespace barsandtone
