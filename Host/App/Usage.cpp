/*
 * Keeps help texts as compile-time constants and picks one by command name. The texts are plain
 * words: nothing computes their ranges and defaults from the code that parses the options, so a
 * change to an option has to be made here as well.
 */
#include "Usage.h"

namespace barsandtone {
namespace {

// The text starts right after the opening delimiter, so no blank line is printed first, and the
// closing delimiter on its own line leaves a final newline.
constexpr std::string_view kProgramUsage = R"TEXT(Usage: barsandtone COMMAND [OPTIONS]

A command-line host for the HD Bars and Tone importer module.

Commands:
  info [MODULE]          describe the module: its resources, clip type, pixel formats, flags
  render [OPTIONS] DIR   render a clip into DIR: audio.wav, frame.png and waveform.png
  help [COMMAND]         show this text, or the text of a command

Run "barsandtone COMMAND --help" for the options of a command.
Exit status: 0 done, 1 the module or the file system failed, 2 bad command line.
)TEXT";

constexpr std::string_view kInfoUsage = R"TEXT(Usage: barsandtone info [--module FILE | MODULE]

Reads the module's description resources and prints its display name, match
name, category, kind and version fields; then asks the module for its clip type
(a four-character code), the pixel formats it offers and the flags it declares.

  MODULE, --module FILE  the module file (default: the one beside this program)
  -h, --help             show this text
)TEXT";

// The TEXT delimiter is needed here: names such as "BLITS (5.1)" contain a parenthesis followed by
// a quote, which would end a raw string without a delimiter. The -12.04 dBFS default is a peak of
// about 0.25 of full scale, and mask 0x3F sets six bits, one for each channel of 5.1.
constexpr std::string_view kRenderUsage = R"TEXT(Usage: barsandtone render [OPTIONS] DIR

Creates a clip as a host does (settings through the module's dialog, then the
clip's description) and writes into DIR, creating it if needed:
  audio.wav     32-bit float WAV (WAVE_FORMAT_EXTENSIBLE with the channel mask;
                5.1 is stored in the file order L R C LFE Ls Rs, mask 0x3F)
  frame.png     one frame of the bars, 8-bit RGB (BT.601 from video-range YCbCr)
  waveform.png  the clip's peak data, one lane per channel
Each file is written under a temporary name and appears only when complete.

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

}  // namespace

// The match is exact and case-sensitive, so "Render" gets the program's text, as does an empty
// name. The view points at static storage and stays valid for the whole run.
std::string_view UsageText(std::string_view command) {
    if (command == "info") return kInfoUsage;
    if (command == "render") return kRenderUsage;
    return kProgramUsage;
}

}  // namespace barsandtone
