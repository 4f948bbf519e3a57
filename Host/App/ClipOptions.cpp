#include "App/ClipOptions.h"

#include <CLI/CLI.hpp>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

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

uint32_t ParsePixelFormat(std::string_view text) {
    for (const clip::PixelFormatName& row : clip::PixelFormatNames()) {
        if (row.name == text) return row.format;
    }
    throw UsageError("--pixel-format must be " + PixelFormatChoices() + ", not " + Quoted(text) +
                     DidYouMean(text, PixelFormatNames()));
}

}  // namespace

int32_t ParseChannels(std::string_view text) {
    if (const std::optional<int32_t> count = ChannelCountNamed(text)) return *count;
    return static_cast<int32_t>(ParseWhole("--channels", text, 1, 32));
}

float ParseSampleRate(std::string_view text) {
    return static_cast<float>(ParseWhole("--sample-rate", text, 1000, 768000));
}

std::string PixelFormatChoices() {
    return NameList(PixelFormatNames(), " or ");
}

std::string IdentificationChoices(std::size_t indent) {
    std::string text;
    for (const clip::IdentificationFormat& format : clip::IdentificationFormats()) {
        std::string line = std::string(indent, ' ') + std::string(format.shortName);
        line.resize(std::max(line.size() + 1, indent + 18), ' ');
        text += line + "\"" + std::string(format.displayName) + "\" (" +
                (format.channelCount == 2 ? "stereo" : "5.1") + ")\n";
    }
    return text;
}

void AddClipRequestOptions(CLI::App& command, clip::ClipRequest& r) {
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
        o.dialog.frequencyHz = ParseNumber("--frequency", v);
    });
    AddValueOption(command, "--level", [&o](std::string_view v) {
        o.dialog.levelDbfs = ParseInRange("--level", v, -300.0, 0.0, "dBFS");
    });
    AddValueOption(command, "--identify", [&o](std::string_view v) {
        o.dialog.identifyAs = clip::IdentificationChoice(v);
    });
    AddClipRequestOptions(command, o);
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

}  // namespace barsandtone::app
