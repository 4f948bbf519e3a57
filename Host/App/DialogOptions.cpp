/*
 * Turns the command line of `dialog` into a checked screenshot path and the settings of a clip.
 * Register ties options to fields of the DialogOptions object it is called on, parsing fills them,
 * and Finish then judges the result, so its checks mean something only after parsing.
 */
#include "App/DialogOptions.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <string>

#include "App/ClipOptions.h"
#include "App/OptionValues.h"
#include "Base/HostErrors.h"

namespace barsandtone::app {

std::string DialogOptions::Usage() {
    return R"TEXT(Usage: barsandtone dialog --screenshot FILE.png [OPTIONS]

Opens the module's "Tone Settings" dialog for a new clip as a window, draws the
window into FILE.png (8-bit RGB), and closes it with Cancel. The window is drawn
without a screen (Qt's offscreen platform) unless QT_QPA_PLATFORM names one.
The file is written under a temporary name and appears only when complete.

  --screenshot FILE      the PNG file to write
  --channels LAYOUT      stereo or 5.1 (default stereo): the module shows its
                         dialog for these two only
)TEXT" + ClipOptionHelp("--sample-rate") +
           ClipOptionHelp("--module") +
           R"TEXT(  --verbose              also Qt's own messages about the window
  -h, --help             show this text
)TEXT";
}

void DialogOptions::Register(CLI::App& command) {
    // The callback keeps `this`, so the object must stay at the same address until parsing is
    // over.
    AddValueOption(command, "--screenshot", [this](std::string_view v) { screenshotFile = v; });
    AddClipRequestOptions(command, *this);
    command.add_flag("--verbose", showQtMessages);
}

void DialogOptions::Finish(std::span<const std::string> surplus) const {
    if (!surplus.empty()) {
        throw UsageError("dialog takes no operands; unexpected " + Quoted(surplus.front()));
    }
    if (screenshotFile.empty()) throw UsageError("dialog needs --screenshot FILE.png");
    // A path such as "shots/" is not empty, yet it has no last component to write to.
    if (!screenshotFile.has_filename()) {
        throw UsageError("--screenshot " + Quoted(screenshotFile.string()) + " names no file");
    }
    // "Shot.PNG" yields ".PNG" and passes once lowered, while a file called just ".png" has an
    // empty extension and is refused. The cast to unsigned char matters because tolower is
    // undefined for negative values.
    std::string extension = screenshotFile.extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension != ".png") {
        throw UsageError("--screenshot " + Quoted(screenshotFile.string()) +
                         " must end in .png: the picture is written as a PNG");
    }
}

}  // namespace barsandtone::app
