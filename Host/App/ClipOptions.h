#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Clip/ClipRequest.h"

namespace CLI {
class App;
}

namespace barsandtone::app {

// The clip that a command has the module make: every command that renders
// (render, leader) takes these options alike.
struct ClipOptions : clip::ClipRequest {
    clip::DialogChoices dialog;
    // What the host asks of the module for its frames.
    int32_t frameWidth = 1920;
    int32_t frameHeight = 1080;
    std::optional<uint32_t> pixelFormat;  // empty: the command's choice
};

// Registers --sample-rate, --channels and --module on a command, bound to
// request: what every command that makes a clip takes.
void AddClipRequestOptions(CLI::App& command, clip::ClipRequest& request);

// Registers the clip request's options and --dialog, --frequency, --level,
// --identify, --pixel-format and --frame-size, bound to options; `frameSize`,
// when given, reads --frame-size instead (a command that takes more than WxH).
void AddClipOptions(CLI::App& command, ClipOptions& options,
                    std::function<void(std::string_view)> frameSize = {});

// The checks that need several clip options at once (a frequency below half
// the sample rate, a tone or an identification, the window or the options).
// Raises UsageError.
void CheckClipOptions(const ClipOptions& options);

// The values of --channels (mono, stereo, 5.1, 7.1 or a count) and
// --sample-rate (whole hertz). Raise UsageError.
int32_t ParseChannels(std::string_view text);
float ParseSampleRate(std::string_view text);

// What the help says of the pixel formats: "ycbcr32f or ycbcr8".
std::string PixelFormatChoices();

// The help of the options AddClipOptions registers, laid out as the
// commands' help texts lay out theirs. The dialog's choices, --dialog to
// --identify with every identification format, where `cancelled` says what
// a cancelled dialog leaves ("renders nothing").
std::string DialogChoicesHelp(std::string_view cancelled);
// The line of --sample-rate, --channels, --module or --frame-size (as
// AddClipOptions reads it itself).
std::string ClipOptionHelp(std::string_view option);
// The line of --pixel-format: its choices, then `after` (the command's default).
std::string PixelFormatHelp(std::string_view after);

}  // namespace barsandtone::app
