#include "CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "AudioTrack.h"
#include "HostErrors.h"
#include "HostRecords.h"
#include "NumberText.h"

namespace barsandtone {
namespace {

using Arguments = std::span<const std::string_view>;

[[noreturn]] void Fail(const std::string& message) {
    throw UsageError(message);
}

std::string Quoted(std::string_view text) {
    std::string quoted(1, '"');
    quoted.append(text).push_back('"');
    return quoted;
}

double ParseNumber(std::string_view option, std::string_view text) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value)) {
        Fail(std::string(option) + " needs a number, not " + Quoted(text));
    }
    return value;
}

double ParseInRange(std::string_view option, std::string_view text, double low, double high,
                    std::string_view unit) {
    const double value = ParseNumber(option, text);
    if (value < low || value > high) {
        Fail(std::string(option) + " " + std::string(text) + " is outside " + ShortestText(low) +
             " to " + ShortestText(high) + " " + std::string(unit));
    }
    return value;
}

int64_t ParseWhole(std::string_view option, std::string_view text, int64_t low, int64_t high) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        Fail(std::string(option) + " needs a whole number, not " + Quoted(text));
    }
    if (value < low || value > high) {
        Fail(std::string(option) + " " + std::string(text) + " is outside " + std::to_string(low) +
             " to " + std::to_string(high));
    }
    return value;
}

// "WxH", each side 1 to 8192 pixels.
std::pair<int32_t, int32_t> ParseSize(std::string_view option, std::string_view text) {
    const auto cross = text.find('x');
    if (cross == std::string_view::npos) {
        Fail(std::string(option) + " needs WIDTHxHEIGHT, not " + Quoted(text));
    }
    constexpr int64_t kLargest = 8192;
    return {static_cast<int32_t>(ParseWhole(option, text.substr(0, cross), 1, kLargest)),
            static_cast<int32_t>(ParseWhole(option, text.substr(cross + 1), 1, kLargest))};
}

int32_t ParseChannels(std::string_view text) {
    if (text == "stereo") return 2;
    if (text == "5.1") return 6;
    return static_cast<int32_t>(ParseWhole("--channels", text, 1, 32));
}

uint32_t ParsePixelFormat(std::string_view text) {
    if (text == "ycbcr32f") return PixelFormatYCbCr32f;
    if (text == "ycbcr8") return PixelFormatYCbCr8;
    Fail("--pixel-format must be ycbcr32f or ycbcr8, not " + Quoted(text));
}

// What the value of each option sets.
void SetFrequency(RenderOptions& o, std::string_view v) {
    o.dialog.frequencyHz = ParseNumber("--frequency", v);
}
void SetLevel(RenderOptions& o, std::string_view v) {
    o.dialog.levelDbfs = ParseInRange("--level", v, -300.0, 0.0, "dBFS");
}
void SetIdentify(RenderOptions& o, std::string_view v) {
    o.dialog.identifyAs = v;
}
void SetSampleRate(RenderOptions& o, std::string_view v) {
    o.sampleRate = static_cast<float>(ParseWhole("--sample-rate", v, 1000, 768000));
}
void SetChannels(RenderOptions& o, std::string_view v) {
    o.channelCount = ParseChannels(v);
}
void SetDuration(RenderOptions& o, std::string_view v) {
    o.durationSeconds = ParseInRange("--duration", v, 0.0, 3600.0, "seconds");
}
void SetBlockSize(RenderOptions& o, std::string_view v) {
    o.blockSize = static_cast<uint32_t>(ParseWhole("--block-size", v, 1, kLongestAudioRequest));
}
void SetFrameSize(RenderOptions& o, std::string_view v) {
    std::tie(o.frameWidth, o.frameHeight) = ParseSize("--frame-size", v);
}
void SetPixelFormat(RenderOptions& o, std::string_view v) {
    o.pixelFormat = ParsePixelFormat(v);
}
void SetWaveformSize(RenderOptions& o, std::string_view v) {
    std::tie(o.waveformWidth, o.waveformHeight) = ParseSize("--waveform-size", v);
}
void SetModule(RenderOptions& o, std::string_view v) {
    o.moduleFile = v;
}

// The options of render that take a value.
struct ValueOption {
    std::string_view name;
    void (*apply)(RenderOptions&, std::string_view);
};

// clang-format off
constexpr ValueOption kRenderValueOptions[] = {
    {"--frequency",     SetFrequency},
    {"--level",         SetLevel},
    {"--identify",      SetIdentify},
    {"--sample-rate",   SetSampleRate},
    {"--channels",      SetChannels},
    {"--duration",      SetDuration},
    {"--block-size",    SetBlockSize},
    {"--frame-size",    SetFrameSize},
    {"--pixel-format",  SetPixelFormat},
    {"--waveform-size", SetWaveformSize},
    {"--module",        SetModule},
};
// clang-format on

bool IsHelp(std::string_view argument) {
    return argument == "-h" || argument == "--help";
}

// Splits "--name=value"; a bare "--name" takes the next argument as its value.
struct OptionArgument {
    std::string_view name;
    std::optional<std::string_view> value;
};

OptionArgument SplitOption(std::string_view argument) {
    const auto equals = argument.find('=');
    if (equals == std::string_view::npos) return {argument, std::nullopt};
    return {argument.substr(0, equals), argument.substr(equals + 1)};
}

std::string_view TakeValue(const OptionArgument& option, Arguments arguments, std::size_t& index) {
    if (option.value) return *option.value;
    if (index + 1 >= arguments.size()) Fail(std::string(option.name) + " needs a value");
    return arguments[++index];
}

void CheckChoices(const RenderOptions& options) {
    const DialogChoices& dialog = options.dialog;
    if (dialog.identifyAs && (dialog.frequencyHz || dialog.levelDbfs)) {
        Fail(
            "--identify chooses an identification sequence; it cannot be combined with "
            "--frequency or --level, which set a steady tone");
    }
    const double nyquist = static_cast<double>(options.sampleRate) / 2.0;
    if (dialog.frequencyHz && (*dialog.frequencyHz < 1.0 || *dialog.frequencyHz > nyquist)) {
        Fail("--frequency " + ShortestText(*dialog.frequencyHz) + " Hz is outside 1 Hz to " +
             ShortestText(nyquist) + " Hz (half the sample rate)");
    }
    if (options.durationSeconds && *options.durationSeconds <= 0.0) {
        Fail("--duration must be more than 0 seconds");
    }
}

RenderOptions ParseRender(Arguments arguments) {
    RenderOptions options;
    std::vector<std::string_view> positional;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (!argument.starts_with("-") || argument == "-") {
            positional.push_back(argument);
            continue;
        }
        const OptionArgument option = SplitOption(argument);
        const auto* known =
            std::find_if(std::begin(kRenderValueOptions), std::end(kRenderValueOptions),
                         [&](const ValueOption& o) { return o.name == option.name; });
        if (known == std::end(kRenderValueOptions)) {
            Fail("unknown option " + Quoted(option.name) + " for render");
        }
        known->apply(options, TakeValue(option, arguments, i));
    }
    if (positional.size() != 1) Fail("render needs exactly one output folder");
    options.outputDir = positional.front();
    CheckChoices(options);
    return options;
}

InfoOptions ParseInfo(Arguments arguments) {
    InfoOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        const OptionArgument option = SplitOption(argument);
        std::string_view file = argument;
        if (option.name == "--module") {
            file = TakeValue(option, arguments, i);
        } else if (argument.starts_with("-")) {
            Fail("unknown option " + Quoted(option.name) + " for info");
        }
        if (!options.moduleFile.empty()) Fail("info takes one module file");
        options.moduleFile = file;
    }
    return options;
}

}  // namespace

Command ParseCommandLine(Arguments arguments) {
    if (arguments.empty()) Fail("no command given");
    const std::string_view command = arguments.front();
    const Arguments rest = arguments.subspan(1);
    if (IsHelp(command)) return HelpRequest{};
    if (command == "help") return HelpRequest{rest.empty() ? "" : std::string(rest.front())};
    if (command != "info" && command != "render") Fail("unknown command " + Quoted(command));
    for (const std::string_view argument : rest) {
        if (IsHelp(argument)) return HelpRequest{std::string(command)};
    }
    if (command == "info") return ParseInfo(rest);
    return ParseRender(rest);
}

}  // namespace barsandtone
