/*
 * Runs the module's settings request while its dialog is shown as a window, either for a person to
 * use or to take a picture of it. Both entry points go through RunInWindow and then judge how the
 * run ended. They work on copies of the record, so the caller's settings change only after an
 * accepted run.
 */
#include "Clip/WindowedDialog.h"

#include <string>

#include "Base/HostErrors.h"
#include "Base/Interruption.h"
#include "Clip/ModuleStatus.h"
#include "DialogWindow/WindowedRun.h"

namespace barsandtone::clip {
namespace {

using dialogwindow::WindowOutcome;
using dialogwindow::WindowRun;
using dialogwindow::WindowSession;
using dialogwindow::WindowUser;

// EditSettings with the dialog shown as a window; the storage takes the
// dialog's result when a dialog was shown.
WindowRun RunInWindow(const hostkit::Importer& importer, ToneSettings& storage,
                      WindowSession::Screen screen, WindowUser user, bool showQtMessages) {
    // The module edits a copy, so a request that raises leaves the storage as it was.
    ToneSettings edited = storage;
    const WindowRun run = dialogwindow::RunWithWindow(screen, user, showQtMessages, [&] {
        RequireDone("EditSettings", importer.EditSettings(edited, false, storage.sampleRate));
    });
    // Shown does not mean accepted: the copy is taken after Cancel too, and the caller has to
    // check the outcome.
    if (run.shown) storage = edited;
    return run;
}

[[noreturn]] void NoDialog(const ToneSettings& storage) {
    throw UsageError("the module shows no settings dialog for this " +
                     std::to_string(storage.channelCount) + "-channel clip");
}

}  // namespace

void EditInWindow(const hostkit::Importer& importer, ToneSettings& storage, bool showQtMessages) {
    ToneSettings edited = storage;
    // RunInWindow may write to this second copy even when the person cancels; the real storage
    // waits for the checks below.
    const WindowRun run = RunInWindow(importer, edited, WindowSession::Screen::kDisplay,
                                      WindowUser::kPerson, showQtMessages);
    // Comes before the outcome checks, so that an interruption is not reported as a cancelled
    // dialog.
    StopIfInterrupted();
    if (!run.shown) NoDialog(storage);
    if (run.outcome != WindowOutcome::kAccepted) {
        throw HostError("the settings dialog was cancelled; nothing was made");
    }
    storage = edited;
}

RgbImage PictureOfDialog(const hostkit::Importer& importer, const ToneSettings& stored,
                         bool showQtMessages) {
    ToneSettings storage = stored;
    const WindowRun run = RunInWindow(importer, storage, WindowSession::Screen::kOffscreen,
                                      WindowUser::kPicture, showQtMessages);
    if (!run.shown) NoDialog(stored);
    // Cancel is the expected ending here, unlike in EditInWindow; a width of 0 means that no
    // picture was taken.
    if (run.outcome != WindowOutcome::kRejected || run.picture.Width() == 0) {
        throw HostError("the settings dialog's window could not be drawn and closed with Cancel");
    }
    return run.picture;
}

}  // namespace barsandtone::clip
