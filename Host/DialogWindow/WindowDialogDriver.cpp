#include "DialogWindow/WindowDialogDriver.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QTimer>
#include <stdexcept>

namespace barsandtone::dialogwindow {
namespace {

// A window destroyed from outside (by the window manager, or `xdotool
// windowclose`) gets no close event from Qt, and its run would wait for ever:
// its destruction is taken for a Cancel.
class DestroyedWindowWatch final : public QAbstractNativeEventFilter {
  public:
    explicit DestroyedWindowWatch(DialogWindow& window) : mWindow(window) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~DestroyedWindowWatch() override {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
    DestroyedWindowWatch(const DestroyedWindowWatch&) = delete;
    DestroyedWindowWatch& operator=(const DestroyedWindowWatch&) = delete;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks an event sent by another client.
        if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY) return false;
        const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
        if (destroyed->window != mWindow.winId()) return false;
        QMetaObject::invokeMethod(
            &mWindow,
            [window = &mWindow] {
                window->Cancel();
                if (window->Outcome() == WindowOutcome::kOpen) window->done(QDialog::Rejected);
            },
            Qt::QueuedConnection);
        return false;
    }

  private:
    DialogWindow& mWindow;
};

}  // namespace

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
    const DestroyedWindowWatch watch(window);
    window.exec();
    mLastOutcome = window.Outcome();
    if (window.Failure()) std::rethrow_exception(window.Failure());
    if (callerFailure) std::rethrow_exception(callerFailure);
}

}  // namespace barsandtone::dialogwindow
