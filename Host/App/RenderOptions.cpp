#include "RenderOptions.h"

#include <CLI/CLI.hpp>
#include <tuple>

#include "AudioTrack.h"
#include "HostErrors.h"
#include "OptionValues.h"

namespace barsandtone {

const std::string_view RenderOptions::kUsage = R"TEXT(Usage: barsandtone render [OPTIONS] DIR

Creates a clip as a host does (settings through the module's dialog, then the
clip's description) and writes into DIR, creating it if needed:
  audio.wav     32-bit float WAV (WAVE_FORMAT_EXTENSIBLE with the channel mask;
                5.1 is stored in the file order L R C LFE Ls Rs, mask 0x3F)
  frame.png     one frame of the bars, 8-bit RGB (BT.601 from video-range YCbCr)
  waveform.png  the clip's peak data, one lane per channel
The files appear together, and only when all are complete. One command at a
time writes into DIR: a second one started meanwhile refuses at once.

What the dialog offers, chosen in the module's dialog as a user would (the
defaults need no dialog: 1000 Hz at -12.04 dBFS; the module shows its dialog
for stereo and 5.1 clips only):
  --frequency HZ         steady tone frequency, 1 Hz to half the sample rate
  --level DBFS           steady tone peak level, -300 to 0 dBFS
  --identify FORMAT      an identification sequence by its display name:
                         "EBU Stereo (1000 Hz)", "EBU Stereo (400 Hz)" (stereo),
                         "EBU Multichannel (5.1)", "BLITS (5.1)" (5.1)
What the host decides:
  --sample-rate HZ       whole hertz, 1000 to 768000 (default 48000)
  --channels LAYOUT      stereo, 5.1, or a channel count 1 to 32 (default stereo)
  --duration SECONDS     audio length (default: the clip's, five seconds)
  --block-size SAMPLES   samples per audio request, 1 to 16384 (default 1024)
  --frame-size WxH       frame size in pixels, up to 8192x8192 (default 1920x1080)
  --pixel-format NAME    ycbcr32f or ycbcr8 (default: the first the module offers)
  --waveform-size WxH    waveform picture size, up to 8192x8192 (default 1920x480)
  --module FILE          the module file (default: the one beside this program)
  -h, --help             show this text
)TEXT";

void RenderOptions::Register(CLI::App& command) {
    AddClipOptions(command, *this);
    AddValueOption(command, "--duration", [this](std::string_view v) {
        durationSeconds = ParseInRange("--duration", v, 0.0, 3600.0, "seconds");
    });
    AddValueOption(command, "--block-size", [this](std::string_view v) {
        blockSize = static_cast<uint32_t>(ParseWhole("--block-size", v, 1, kLongestAudioRequest));
    });
    AddValueOption(command, "--waveform-size", [this](std::string_view v) {
        std::tie(waveformWidth, waveformHeight) = ParseSize("--waveform-size", v);
    });
    AddValueOption(command, "DIR", [this](std::string_view v) { outputDir = v; });
}

void RenderOptions::Finish(std::span<const std::string> surplus) const {
    if (outputDir.empty() || !surplus.empty()) {
        throw UsageError("render needs exactly one output folder");
    }
    CheckClipOptions(*this);
    if (durationSeconds && *durationSeconds <= 0.0) {
        throw UsageError("--duration must be more than 0 seconds");
    }
}

}  // namespace barsandtone
