#pragma once

#include "Base/RgbImage.h"
#include "HostKit/Importer.h"
#include "ToneSettings.h"

namespace barsandtone::clip {

// Edits the stored record in the module's settings dialog, shown as a real
// window on the user's display for the user to choose. The storage takes the
// dialog's result only when the user pressed OK. Raises HostError when there
// is no display or it cannot be opened, when the user cancelled or closed the
// window, or when the run was interrupted; UsageError when the module shows
// no dialog for this channel layout; what the module raises passes through.
// Qt's own messages reach stderr only when `showQtMessages`.
void EditInWindow(const hostkit::Importer& importer, ToneSettings& storage,
                  bool showQtMessages = false);

// The module's settings dialog for the stored record, as its window shows it
// on opening, closed again with Cancel. Drawn without a screen (Qt's offscreen
// platform) unless QT_QPA_PLATFORM names one. Raises UsageError when the
// module shows no dialog for this channel layout.
RgbImage PictureOfDialog(const hostkit::Importer& importer, const ToneSettings& stored,
                         bool showQtMessages = false);

}  // namespace barsandtone::clip
