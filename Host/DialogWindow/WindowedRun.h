#pragma once

#include <functional>

#include "Base/RgbImage.h"
#include "DialogWindow/WindowDialogDriver.h"
#include "DialogWindow/WindowSession.h"

namespace barsandtone::dialogwindow {

// Who acts in the window.
enum class WindowUser {
    kPerson,   // a person chooses; an interruption (Ctrl-C) closes the window
    kPicture,  // nobody: the window is drawn as it opens and closed with Cancel
};

// How a windowed run went.
struct WindowRun {
    bool shown = false;  // a dialog was shown at all
    WindowOutcome outcome = WindowOutcome::kRejected;
    RgbImage picture{0, 0};  // kPicture: the window as drawn, title bar included
};

// Runs `showDialog`, which has the module run its settings dialog modally,
// with a window dialog driver installed in a Qt session of its own on
// `screen`, so that the dialog appears as a window; Qt's own messages reach
// stderr only when `showQtMessages`. Raises what WindowSession raises; what
// showDialog raises passes through. [the GUI thread]
WindowRun RunWithWindow(WindowSession::Screen screen, WindowUser user, bool showQtMessages,
                        const std::function<void()>& showDialog);

}  // namespace barsandtone::dialogwindow
