/*
 * Runs one modal dialog in a Qt session that lives as long as the call, and reports how its window
 * ended. The driver calls back inside the modal loop once the window is shown: for a person that
 * starts a poll for interruptions, for a picture it draws the window and cancels it at once.
 */
#include "DialogWindow/WindowedRun.h"

#include <QImage>
#include <QTimer>
#include <cstring>
#include <memory>

#include "Base/Interruption.h"
#include "DialogWindow/DialogWindow.h"
#include "kelui/DialogDriver.h"

namespace barsandtone::dialogwindow {
namespace {

constexpr int kInterruptionPollMilliseconds = 100;

// Ctrl-C in the terminal closes the window, so that the interruption is seen.
void CloseOnInterruption(DialogWindow& window) {
    // The window owns the timer, so polling ends with it.
    auto* poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, &window, [&window] {
        try {
            StopIfInterrupted();
        } catch (...) {
            // The exception must not unwind through Qt's event loop, so it stops here and closing
            // the window ends the run.
            window.reject();
        }
    });
    poll->start(kInterruptionPollMilliseconds);
}

RgbImage ToRgbImage(const QImage& picture) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    RgbImage image(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        // Row by row, because QImage pads scan lines to four bytes: at width 3 a row holds 9 bytes
        // of pixels in 12.
        std::memcpy(&image.At(0, y), rgb.constScanLine(y),
                    static_cast<std::size_t>(rgb.width()) * sizeof(Rgb8));
    }
    return image;
}

}  // namespace

WindowRun RunWithWindow(WindowSession::Screen screen, WindowUser user, bool showQtMessages,
                        const std::function<void()>& showDialog) {
    // Declared first so that the QApplication outlives the driver and its installation.
    const WindowSession session(screen, showQtMessages);
    WindowRun run;
    const auto driver = std::make_shared<WindowDialogDriver>(nullptr, [&](DialogWindow& window) {
        run.shown = true;
        if (user == WindowUser::kPerson) {
            CloseOnInterruption(window);
            return;
        }
        const QImage picture = window.Picture();
        if (!picture.isNull()) run.picture = ToRgbImage(picture);
        window.Cancel();
    });
    const kelui::host::ScopedDialogDriver installed(driver);
    showDialog();
    if (run.shown) run.outcome = driver->LastOutcome();
    return run;
}

}  // namespace barsandtone::dialogwindow
