/*
 * Runs the module's settings dialog in a real window, either for the user to edit the settings or
 * offscreen to take its picture. Both entry points go through RunInWindow, which installs a dialog
 * driver, calls EditSettings and answers how the window closed. Settings travel through copies, so
 * the caller's own change only after an accepted dialog.
 */
#include "WindowedDialog.h"

#include <QImage>
#include <QTimer>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "DialogWindow/WindowDialogDriver.h"
#include "DialogWindow/WindowSession.h"
#include "HostErrors.h"
#include "Interruption.h"
#include "ModuleStatus.h"

namespace barsandtone {
namespace {

using dialogwindow::DialogWindow;
using dialogwindow::WindowOutcome;
using dialogwindow::WindowSession;

constexpr int kInterruptionPollMilliseconds = 100;

// EditSettings with the dialog shown as a window in a session of its own;
// whenShown acts on it once it is up. Answers how the window's run ended, or
// nothing when the module showed no dialog.
std::optional<WindowOutcome> RunInWindow(const hostkit::Importer& importer, ToneSettings& storage,
                                         WindowSession::Screen screen, bool showQtMessages,
                                         std::function<void(DialogWindow&)> whenShown) {
    // Declared before the driver and its installation, so it is destroyed after both.
    const WindowSession session(screen, showQtMessages);
    bool shown = false;
    const auto driver =
        std::make_shared<dialogwindow::WindowDialogDriver>(nullptr, [&](DialogWindow& window) {
            shown = true;
            whenShown(window);
        });
    const kelui::host::ScopedDialogDriver installed(driver);
    // The module edits a copy, so storage keeps its values when the request raises or no dialog
    // appears. Once a dialog was shown the copy is taken over even if it was cancelled; callers
    // judge the outcome themselves.
    ToneSettings edited = storage;
    RequireDone("EditSettings", importer.EditSettings(edited, false, storage.sampleRate));
    if (!shown) return std::nullopt;
    storage = edited;
    return driver->LastOutcome();
}

[[noreturn]] void NoDialog(const ToneSettings& storage) {
    throw UsageError("the module shows no settings dialog for this " +
                     std::to_string(storage.channelCount) + "-channel clip");
}

// Ctrl-C in the terminal closes the window, so that the interruption is seen.
void CloseOnInterruption(DialogWindow& window) {
    // The window is the timer's parent and deletes it, so polling cannot outlive the window.
    auto* poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, &window, [&window] {
        try {
            StopIfInterrupted();
        } catch (...) {
            // An exception must not travel through Qt's event loop, so it ends here as a rejected
            // dialog. The signal stays recorded, and EditInWindow raises it again afterwards.
            window.reject();
        }
    });
    poll->start(kInterruptionPollMilliseconds);
}

RgbImage ToRgbImage(const QImage& picture) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    RgbImage image(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        std::memcpy(&image.At(0, y), rgb.constScanLine(y),
                    static_cast<std::size_t>(rgb.width()) * sizeof(Rgb8));
    }
    return image;
}

}  // namespace

void EditInWindow(const hostkit::Importer& importer, ToneSettings& storage, bool showQtMessages) {
    ToneSettings edited = storage;
    const auto outcome = RunInWindow(importer, edited, WindowSession::Screen::kDisplay,
                                     showQtMessages, CloseOnInterruption);
    // Checked before the outcome, since an interruption also closes the window as rejected and
    // would otherwise be reported as a cancelled dialog.
    StopIfInterrupted();
    if (!outcome) NoDialog(storage);
    if (*outcome != WindowOutcome::kAccepted) {
        throw HostError("the settings dialog was cancelled; nothing was made");
    }
    storage = edited;
}

RgbImage PictureOfDialog(const hostkit::Importer& importer, const ToneSettings& stored,
                         bool showQtMessages) {
    ToneSettings storage = stored;
    std::optional<QImage> picture;
    const auto outcome = RunInWindow(importer, storage, WindowSession::Screen::kOffscreen,
                                     showQtMessages, [&](DialogWindow& w) {
                                         // The picture is taken while the window is still up;
                                         // Cancel then ends the run, which is why kRejected is the
                                         // expected outcome below.
                                         picture = w.Picture();
                                         w.Cancel();
                                     });
    if (!outcome) NoDialog(stored);
    if (*outcome != WindowOutcome::kRejected || !picture || picture->isNull()) {
        throw HostError("the settings dialog's window could not be drawn and closed with Cancel");
    }
    return ToRgbImage(*picture);
}

}  // namespace barsandtone
