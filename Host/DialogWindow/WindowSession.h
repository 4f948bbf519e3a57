#pragma once

#include <memory>
#include <vector>

class QApplication;

namespace barsandtone::dialogwindow {

// Whether Qt has a screen to show windows on: DISPLAY or WAYLAND_DISPLAY is
// set, or QT_QPA_PLATFORM names the platform to use (offscreen included).
// [any thread]
bool DisplayAvailable();

// Qt for the length of one windowed dialog run: the QApplication that a
// WindowDialogDriver needs, on the thread that creates the session. One at a
// time. Qt's own messages (its platform plugins' warnings and the like) go to
// the system's debug log, or to stderr when `showQtMessages`; what ends the
// session is said in one line of the host's. [the GUI thread]
class WindowSession {
  public:
    enum class Screen {
        // The user's display: the platform that QT_QPA_PLATFORM names, or else
        // the Wayland or X11 display of the environment. Raises
        // std::runtime_error, saying so, when there is none, it cannot be
        // opened, Qt has no such platform, or the platform shows no window
        // that a user could see (offscreen, minimal). A display connection
        // lost while the session is open ends the program with status 1,
        // after one line that says so.
        kDisplay,
        // No screen at all, for pictures of windows: Qt's offscreen platform,
        // unless QT_QPA_PLATFORM names another. Raises std::runtime_error
        // when Qt has no platform of that name.
        kOffscreen,
    };

    explicit WindowSession(Screen screen, bool showQtMessages = false);
    ~WindowSession();
    WindowSession(const WindowSession&) = delete;
    WindowSession& operator=(const WindowSession&) = delete;

  private:
    // QApplication keeps references to the argument count and vector.
    std::vector<std::vector<char>> mArguments;
    std::vector<char*> mArgv;
    int mArgc = 0;
    std::unique_ptr<QApplication> mApplication;
};

}  // namespace barsandtone::dialogwindow
