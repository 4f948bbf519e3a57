#include "DialogWindow/WindowDialogDriver.h"

#include <QApplication>
#include <QTimer>
#include <stdexcept>

namespace barsandtone::dialogwindow {

WindowDialogDriver::WindowDialogDriver(QWidget* mainWindow,
                                       std::function<void(DialogWindow&)> whenShown)
    : mMainWindow(mainWindow), mWhenShown(std::move(whenShown)) {}

WindowDialogDriver::~WindowDialogDriver() = default;

void WindowDialogDriver::Run(kelui::ui::UI_Dialog& dialog) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        throw std::logic_error("the dialog window needs a QApplication");
    }
    DialogWindow window(dialog, dialog.GetOwner() != nullptr ? mMainWindow : nullptr);
    std::exception_ptr callerFailure;
    if (mWhenShown) {
        // Runs once the modal run's event loop has shown the window.
        QTimer::singleShot(0, &window, [&] {
            try {
                mWhenShown(window);
            } catch (...) {
                callerFailure = std::current_exception();
                if (window.Outcome() == WindowOutcome::kOpen) window.reject();
                if (window.Outcome() == WindowOutcome::kOpen) window.done(QDialog::Rejected);
            }
        });
    }
    window.exec();
    mLastOutcome = window.Outcome();
    if (window.Failure()) std::rethrow_exception(window.Failure());
    if (callerFailure) std::rethrow_exception(callerFailure);
}

}  // namespace barsandtone::dialogwindow
