/*
 * Turns the option words of a clip into typed values, and writes the help for the same options.
 * Registration ties each option to the caller's object, where a value is parsed and checked on its
 * own before it is stored. Rules that join several options wait for CheckClipOptions, which needs
 * the finished object and so has to run after the parse. The pixel format and identification names
 * in the help come from the tables in Clip, so it follows a change there.
 */
#include "App/ClipOptions.h"

#include <CLI/CLI.hpp>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "App/HelpText.h"
#include "App/OptionValues.h"
#include "Base/ChannelLayout.h"
#include "Base/HostErrors.h"
#include "Base/NumberText.h"
#include "Base/Suggestions.h"
#include "Clip/IdentificationFormats.h"
#include "Clip/PixelFormats.h"

namespace barsandtone::app {
namespace {

std::vector<std::string> PixelFormatNames() {
    std::vector<std::string> names;
    for (const clip::PixelFormatName& row : clip::PixelFormatNames()) names.emplace_back(row.name);
    return names;
}

// The name has to match a table row exactly, letter case included; otherwise the error lists the
// choices and may suggest a near one.
uint32_t ParsePixelFormat(std::string_view text) {
    for (const clip::PixelFormatName& row : clip::PixelFormatNames()) {
        if (row.name == text) return row.format;
    }
    throw UsageError("--pixel-format must be " + PixelFormatChoices() + ", not " + Quoted(text) +
                     DidYouMean(text, PixelFormatNames()));
}

// The identification formats, one a line, indented by `indent` columns.
std::string IdentificationChoices(std::size_t indent) {
    std::string text;
    for (const clip::IdentificationFormat& format : clip::IdentificationFormats()) {
        std::string line = std::string(indent, ' ') + std::string(format.shortName);
        // Pads to a common column, but keeps at least one space after a long name: with an indent
        // of 25 the display names start after 43 characters, while a 20-character short name
        // pushes its own to 46.
        line.resize(std::max(line.size() + 1, indent + 18), ' ');
        text += line + "\"" + std::string(format.displayName) + "\" (" +
                (format.channelCount == 2 ? "stereo" : "5.1") + ")\n";
    }
    return text;
}

// The help of the options every clip takes, a row an option.
struct OptionText {
    std::string_view option;  // as registered: "--channels"
    std::string_view value;   // what the help calls its value: "LAYOUT"
    std::string_view text;
};

// clang-format off
constexpr OptionText kClipOptionTexts[] = {
    {"--sample-rate", "HZ",     "whole hertz, 1000 to 768000 (default 48000)"},
    {"--channels",    "LAYOUT", "mono, stereo, 5.1, 7.1, or a channel count 1 to 32 "
                                "(default stereo)"},
    {"--module",      "FILE",   "the module file (default: the one beside this program)"},
    {"--frame-size",  "WxH",    "frame size, up to 8192x8192 pixels (default 1920x1080)"},
};
// clang-format on

}  // namespace

// Layout names are tried first, so only text that names no layout has to be a whole number from 1
// to 32.
int32_t ParseChannels(std::string_view text) {
    if (const std::optional<int32_t> count = ChannelCountNamed(text)) return *count;
    return static_cast<int32_t>(ParseWhole("--channels", text, 1, 32));
}

// The cast loses nothing: a float holds every whole number up to 16777216 exactly, far above the
// limit of 768000.
float ParseSampleRate(std::string_view text) {
    return static_cast<float>(ParseWhole("--sample-rate", text, 1000, 768000));
}

std::string PixelFormatChoices() {
    return NameList(PixelFormatNames(), " or ");
}

// The caller's words are spliced into the middle of a line and the raw string after them starts
// with the line break, so they should be short and bring no newline. The 25 columns passed for the
// formats match the indent of the text above them.
std::string DialogChoicesHelp(std::string_view cancelled) {
    return R"TEXT(  --dialog               show the dialog in a window and let the user choose
                         there (needs a display a user sees: not Qt's
                         offscreen or minimal platform); Cancel, or the
                         window closed, )TEXT" +
           std::string(cancelled) + R"TEXT(
  --verbose              also Qt's own messages about the dialog's window
  --frequency HZ         steady tone frequency, 1 Hz to below half the sample
                         rate (a tone that cannot sound there is refused)
  --level DBFS           steady tone peak level, -300 to 0 dBFS
  --identify FORMAT      an identification sequence, by short or display name:
)TEXT" + IdentificationChoices(25);
}

std::string ClipOptionHelp(std::string_view option) {
    for (const OptionText& row : kClipOptionTexts) {
        if (row.option == option) {
            return OptionHelp(std::string(row.option) + " " + std::string(row.value), row.text);
        }
    }
    // A missing row is a mistake in the program, not in the user's command line, hence no
    // UsageError; an option has to be in the table before its help is asked for.
    throw std::logic_error("no help for " + std::string(option));
}

std::string PixelFormatHelp(std::string_view after) {
    return OptionHelp("--pixel-format NAME", PixelFormatChoices() + std::string(after));
}

void AddClipRequestOptions(CLI::App& command, clip::ClipRequest& r) {
    // The callbacks keep a reference to the request, so it must stay alive and in place until the
    // command line has been parsed.
    AddValueOption(command, "--sample-rate",
                   [&r](std::string_view v) { r.sampleRate = ParseSampleRate(v); });
    AddValueOption(command, "--channels",
                   [&r](std::string_view v) { r.channelCount = ParseChannels(v); });
    AddValueOption(command, "--module", [&r](std::string_view v) { r.moduleFile = v; });
}

void AddClipOptions(CLI::App& command, ClipOptions& o,
                    std::function<void(std::string_view)> frameSize) {
    command.add_flag("--dialog", o.dialog.inWindow);
    command.add_flag("--verbose", o.dialog.showQtMessages);
    AddValueOption(command, "--frequency", [&o](std::string_view v) {
        // Only the number is read here: the upper limit depends on --sample-rate, which may come
        // later on the line. The level has fixed limits and is checked at once.
        o.dialog.frequencyHz = ParseNumber("--frequency", v);
    });
    AddValueOption(command, "--level", [&o](std::string_view v) {
        o.dialog.levelDbfs = ParseInRange("--level", v, -300.0, 0.0, "dBFS");
    });
    AddValueOption(command, "--identify", [&o](std::string_view v) {
        o.dialog.identifyAs = clip::IdentificationChoice(v);
    });
    AddClipRequestOptions(command, o);
    // An empty function means the caller has no reader of its own, so plain WxH is read into the
    // two frame members.
    if (!frameSize) {
        frameSize = [&o](std::string_view v) {
            std::tie(o.frameWidth, o.frameHeight) = ParseSize("--frame-size", v);
        };
    }
    AddValueOption(command, "--frame-size", std::move(frameSize));
    AddValueOption(command, "--pixel-format",
                   [&o](std::string_view v) { o.pixelFormat = ParsePixelFormat(v); });
}

void CheckClipOptions(const ClipOptions& options) {
    const clip::DialogChoices& dialog = options.dialog;
    // These test whether an option was given, not its value: --frequency 0 still counts as a
    // choice and conflicts here, before its range is looked at.
    if (dialog.inWindow && (dialog.frequencyHz || dialog.levelDbfs || dialog.identifyAs)) {
        throw UsageError(
            "--dialog lets the user choose in the dialog's window; it cannot be combined with "
            "--frequency, --level or --identify");
    }
    if (dialog.identifyAs && (dialog.frequencyHz || dialog.levelDbfs)) {
        throw UsageError(
            "--identify chooses an identification sequence; it cannot be combined with "
            "--frequency or --level, which set a steady tone");
    }
    // At 44100 Hz the limit is 22050, so --frequency 23000 is refused, though it would pass at
    // 48000 Hz.
    const double nyquist = static_cast<double>(options.sampleRate) / 2.0;
    if (dialog.frequencyHz && (*dialog.frequencyHz < 1.0 || *dialog.frequencyHz > nyquist)) {
        throw UsageError("--frequency " + ShortestText(*dialog.frequencyHz) +
                         " Hz is outside 1 Hz to " + ShortestText(nyquist) +
                         " Hz (half the sample rate)");
    }
}

}  // namespace barsandtone::app
