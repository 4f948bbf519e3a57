#include "DialogWindow/WindowSession.h"

#include <syslog.h>

#include <QApplication>
#include <QDir>
#include <QStringList>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace barsandtone::dialogwindow {
namespace {

// Opens whatever the environment holds: the last of every list of platforms
// tried, so that a platform that cannot be opened is reported by this host
// rather than by Qt's abort.
constexpr const char* kFallbackPlatform = "offscreen";

// Platforms that put a window where no user can see it.
constexpr const char* kInvisiblePlatforms[] = {"offscreen", "minimal", "minimalegl"};

const char* Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// The platforms to try for the environment's display, in order.
std::string DisplayPlatforms() {
    std::string platforms;
    if (Variable("WAYLAND_DISPLAY") != nullptr) platforms += "wayland;";
    if (Variable("DISPLAY") != nullptr) platforms += "xcb;";
    return platforms.empty() ? platforms : platforms.substr(0, platforms.size() - 1);
}

std::string DisplayNames() {
    std::string names;
    for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY"}) {
        if (const char* value = Variable(name)) {
            names += (names.empty() ? "" : ", ") + std::string(name) + "=" + value;
        }
    }
    return names;
}

bool Invisible(const QString& platform) {
    for (const char* name : kInvisiblePlatforms) {
        if (platform == QLatin1String(name)) return true;
    }
    return false;
}

// Whether some folder of Qt's plug-ins holds a platform of this name.
bool QtHasPlatform(const QString& platform) {
    for (const QString& folder : QCoreApplication::libraryPaths()) {
        const QDir platforms(folder + "/platforms");
        if (!platforms.entryList({"libq" + platform + ".so"}, QDir::Files).isEmpty()) return true;
    }
    return false;
}

bool gShowQtMessages = false;

// Qt's messages go to the system's debug log (syslog's debug priority), out
// of the user's way, but for the one Qt ends the program after: the lost
// display connection ("The X11 connection broke", "The Wayland connection
// broke"), which is said in the host's words.
void HandleQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    const QByteArray text = message.toLocal8Bit();
    if (gShowQtMessages) {
        std::fprintf(stderr, "barsandtone: Qt: %s\n", text.constData());
    } else {
        syslog(LOG_USER | LOG_DEBUG, "Qt: %s", text.constData());
    }
    const bool connectionLost = text.contains("connection broke");
    if (type == QtFatalMsg || connectionLost) {
        std::fprintf(stderr, "barsandtone: %s; nothing was made\n",
                     connectionLost ? "the connection to the display was lost"
                                    : "Qt gave up on the settings dialog's window");
        std::fflush(stderr);
        std::_Exit(1);
    }
}

}  // namespace

bool DisplayAvailable() {
    return Variable("DISPLAY") != nullptr || Variable("WAYLAND_DISPLAY") != nullptr ||
           Variable("QT_QPA_PLATFORM") != nullptr;
}

WindowSession::WindowSession(Screen screen, bool showQtMessages) {
    if (QCoreApplication::instance() != nullptr) {
        throw std::logic_error("a window session is already open");
    }
    const char* named = Variable("QT_QPA_PLATFORM");
    if (screen == Screen::kDisplay && !DisplayAvailable()) {
        throw std::runtime_error(
            "the settings dialog needs a display to show its window, and none is set "
            "(DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM)");
    }
    std::string wanted = named != nullptr             ? named
                         : screen == Screen::kDisplay ? DisplayPlatforms()
                                                      : kFallbackPlatform;
    gShowQtMessages = showQtMessages;
    qInstallMessageHandler(HandleQtMessage);
    // Given as an argument, the list takes the place of QT_QPA_PLATFORM's.
    std::vector<std::string> arguments = {"barsandtone", "-platform",
                                          wanted + ";" + kFallbackPlatform};
    for (const std::string& argument : arguments) {
        mArguments.emplace_back(argument.begin(), argument.end());
        mArguments.back().push_back('\0');
    }
    for (std::vector<char>& argument : mArguments) mArgv.push_back(argument.data());
    mArgv.push_back(nullptr);
    mArgc = static_cast<int>(arguments.size());
    mApplication = std::make_unique<QApplication>(mArgc, mArgv.data());

    const QString platform = QGuiApplication::platformName();
    const QStringList tried = QString::fromStdString(wanted).split(';', Qt::SkipEmptyParts);
    std::string failure;
    if (platform == kFallbackPlatform && !tried.contains(kFallbackPlatform)) {
        for (const QString& name : tried) {
            if (!QtHasPlatform(name)) {
                failure = "Qt has no platform \"" + name.toStdString() +
                          "\" (named in QT_QPA_PLATFORM) to show the settings dialog's window";
            }
        }
        if (failure.empty()) {
            const std::string where =
                named != nullptr ? "QT_QPA_PLATFORM=" + std::string(named) : DisplayNames();
            failure =
                "cannot open the display (" + where + ") to show the settings dialog's window";
        }
    } else if (screen == Screen::kDisplay && Invisible(platform)) {
        failure = "Qt's \"" + platform.toStdString() +
                  "\" platform (QT_QPA_PLATFORM) shows no window that a user could see; the "
                  "settings dialog needs a display";
    }
    if (!failure.empty()) {
        mApplication.reset();
        qInstallMessageHandler(nullptr);
        throw std::runtime_error(failure);
    }
}

WindowSession::~WindowSession() {
    mApplication.reset();
    qInstallMessageHandler(nullptr);
}

}  // namespace barsandtone::dialogwindow
