#include "ClipOptions.h"

#include <CLI/CLI.hpp>
#include <string_view>
#include <tuple>

#include "HostErrors.h"
#include "HostRecords.h"
#include "NumberText.h"
#include "OptionValues.h"

namespace barsandtone {
namespace {

uint32_t ParsePixelFormat(std::string_view text) {
    if (text == "ycbcr32f") return PixelFormatYCbCr32f;
    if (text == "ycbcr8") return PixelFormatYCbCr8;
    throw UsageError("--pixel-format must be ycbcr32f or ycbcr8, not " + Quoted(text));
}

}  // namespace

int32_t ParseChannels(std::string_view text) {
    if (text == "stereo") return 2;
    if (text == "5.1") return 6;
    return static_cast<int32_t>(ParseWhole("--channels", text, 1, 32));
}

float ParseSampleRate(std::string_view text) {
    return static_cast<float>(ParseWhole("--sample-rate", text, 1000, 768000));
}

void AddClipOptions(CLI::App& command, ClipOptions& o) {
    command.add_flag("--dialog", o.dialog.inWindow);
    command.add_flag("--verbose", o.dialog.showQtMessages);
    AddValueOption(command, "--frequency", [&o](std::string_view v) {
        o.dialog.frequencyHz = ParseNumber("--frequency", v);
    });
    AddValueOption(command, "--level", [&o](std::string_view v) {
        o.dialog.levelDbfs = ParseInRange("--level", v, -300.0, 0.0, "dBFS");
    });
    AddValueOption(command, "--identify", [&o](std::string_view v) { o.dialog.identifyAs = v; });
    AddValueOption(command, "--sample-rate",
                   [&o](std::string_view v) { o.sampleRate = ParseSampleRate(v); });
    AddValueOption(command, "--channels",
                   [&o](std::string_view v) { o.channelCount = ParseChannels(v); });
    AddValueOption(command, "--frame-size", [&o](std::string_view v) {
        std::tie(o.frameWidth, o.frameHeight) = ParseSize("--frame-size", v);
    });
    AddValueOption(command, "--pixel-format",
                   [&o](std::string_view v) { o.pixelFormat = ParsePixelFormat(v); });
    AddValueOption(command, "--module", [&o](std::string_view v) { o.moduleFile = v; });
}

void CheckClipOptions(const ClipOptions& options) {
    const DialogChoices& dialog = options.dialog;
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
    const double nyquist = static_cast<double>(options.sampleRate) / 2.0;
    if (dialog.frequencyHz && (*dialog.frequencyHz < 1.0 || *dialog.frequencyHz > nyquist)) {
        throw UsageError("--frequency " + ShortestText(*dialog.frequencyHz) +
                         " Hz is outside 1 Hz to " + ShortestText(nyquist) +
                         " Hz (half the sample rate)");
    }
}

}  // namespace barsandtone
