#include "DialogWindow/WindowSession.h"

#include <QApplication>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace barsandtone::dialogwindow {
namespace {

const char* Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// The platforms to try for the environment's display, in order, ending in
// one that always opens so that a display that cannot be reached is reported
// by this host rather than by Qt's abort.
std::string DisplayPlatforms() {
    std::string platforms;
    if (Variable("WAYLAND_DISPLAY") != nullptr) platforms += "wayland;";
    if (Variable("DISPLAY") != nullptr) platforms += "xcb;";
    return platforms + "offscreen";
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

}  // namespace

bool DisplayAvailable() {
    return Variable("DISPLAY") != nullptr || Variable("WAYLAND_DISPLAY") != nullptr ||
           Variable("QT_QPA_PLATFORM") != nullptr;
}

WindowSession::WindowSession(Screen screen) {
    if (QCoreApplication::instance() != nullptr) {
        throw std::logic_error("a window session is already open");
    }
    const bool platformNamed = Variable("QT_QPA_PLATFORM") != nullptr;
    if (screen == Screen::kDisplay && !DisplayAvailable()) {
        throw std::runtime_error(
            "the settings dialog needs a display to show its window, and none is set "
            "(DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM)");
    }
    std::vector<std::string> arguments = {"barsandtone"};
    if (!platformNamed) {
        arguments.push_back("-platform");
        arguments.push_back(screen == Screen::kDisplay ? DisplayPlatforms() : "offscreen");
    }
    for (const std::string& argument : arguments) {
        mArguments.emplace_back(argument.begin(), argument.end());
        mArguments.back().push_back('\0');
    }
    for (std::vector<char>& argument : mArguments) mArgv.push_back(argument.data());
    mArgv.push_back(nullptr);
    mArgc = static_cast<int>(arguments.size());
    mApplication = std::make_unique<QApplication>(mArgc, mArgv.data());
    if (screen == Screen::kDisplay && !platformNamed &&
        QGuiApplication::platformName() == "offscreen") {
        mApplication.reset();
        throw std::runtime_error("cannot open the display (" + DisplayNames() +
                                 ") to show the settings dialog's window");
    }
}

WindowSession::~WindowSession() = default;

}  // namespace barsandtone::dialogwindow
