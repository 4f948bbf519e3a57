#pragma once

#include <functional>

#include "DialogWindow/DialogWindow.h"
#include "kelui/DialogDriver.h"

class QWidget;

namespace barsandtone::dialogwindow {

// The user at a real screen: shows each modal run of the UI library as a
// DialogWindow and returns when the window's run has ended. Needs a
// QApplication on the calling thread. A dialog that belongs to the host's main
// window (it has an owner) is modal over mainWindow, when one is given. A
// WindowSession provides the QApplication in a host program.
// What the dialog's code raised during the run is raised again afterwards.
// [the GUI thread]
class WindowDialogDriver final : public kelui::host::DialogDriver {
  public:
    // whenShown is called once the window is on the screen, inside its modal
    // run: a caller acts on it there (a screenshot, a test's input events).
    explicit WindowDialogDriver(QWidget* mainWindow = nullptr,
                                std::function<void(DialogWindow&)> whenShown = {});
    ~WindowDialogDriver() override;

    void Run(kelui::ui::UI_Dialog& dialog) override;

    // How the last run ended; kOpen before the first.
    WindowOutcome LastOutcome() const { return mLastOutcome; }

  private:
    QWidget* mMainWindow;
    std::function<void(DialogWindow&)> mWhenShown;
    WindowOutcome mLastOutcome = WindowOutcome::kOpen;
};

}  // namespace barsandtone::dialogwindow
