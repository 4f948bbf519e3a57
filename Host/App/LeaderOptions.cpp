#include "LeaderOptions.h"

#include <CLI/CLI.hpp>

#include "HostErrors.h"
#include "OptionValues.h"

namespace barsandtone {

const std::string_view LeaderOptions::kUsage = R"TEXT(Usage: barsandtone leader [OPTIONS] FILE

Writes a line-up leader into FILE: bars and tone, then black (Y' 64, C' 512)
and digital silence, as one video file with timecode. Every picture and every
sample comes from the module, asked for frame by frame as a host asks. The
file is written under a temporary name and appears only when complete; its
folder must exist.

The extension of FILE picks the container, --codec its video:
  .mov  QuickTime:  prores-hq (default), dnxhr-hqx, v210
  .mxf  MXF OP1a:   dnxhr-hqx (default), prores-hq; 48 kHz sound only
  .mkv  Matroska:   ffv1 (default), prores-hq
  --codec NAME           prores-hq (ProRes 422 HQ), dnxhr-hqx (DNxHR HQX),
                         v210 (uncompressed), ffv1 (FFV1 version 3, lossless);
                         all 10-bit 4:2:2 (default: the container's)

The leader:
  --rate FPS             23.976, 24, 25, 29.97, 30, 50, 59.94 or 60 progressive
                         frames a second; the NTSC rates are exactly 24000/1001,
                         30000/1001 and 60000/1001 (default 25)
  --bars-seconds N       bars and tone, 0 to 3600 seconds (default 60)
  --black-seconds N      black and silence, 0 to 3600 seconds (default 30);
                         both are rounded to whole frames, and said so
  --timecode HH:MM:SS:FF the first frame's timecode (default 00:58:30:00, so
                         that the default leader at 25 fps ends at 01:00:00:00);
                         at 29.97 and 59.94 it counts drop-frame, written with
                         ';' (90 s of clock time are then 2697 or 5394 frames,
                         a frame or two short of 90 s of drop-frame timecode)
  --non-drop             count 29.97 and 59.94 timecode without dropping frames
  --frame-size WxH       even sides, up to 8192x8192, for DNxHR HQX 8192x8176
                         (default 1920x1080); a frame whose encoding needs
                         more memory than is free is refused before writing
  --pixel-format NAME    ycbcr32f or ycbcr8: the module's format to ask for
                         (default: ycbcr8, the SD bars, for 720x486 and 720x576;
                         ycbcr32f, the HD bars with the ramp, for the rest)

Colour: the module's Y'CbCr is BT.601-coded. For 720x486 and 720x576 the
codes are kept and tagged BT.601 (smpte170m, bt470bg); every other raster is
decoded to R'G'B' and encoded with BT.709, tagged bt709. Codes are kept
outside 64..940 (the PLUGE's sub-black) and clipped only to 4..1019. Chroma is
made 4:2:2 by averaging each horizontal pair of pixels.

Audio: 24-bit PCM at the clip's rate, the module's floats rounded to nearest
and saturated, no dither; each frame carries its share of samples (1602/1601
at 29.97 and 48 kHz), so sound and picture end together. 5.1 is stored as
L R C LFE Ls Rs; QuickTime labels it 5.1 (MXF and Matroska files as FFmpeg
writes them carry no channel labels).

What the dialog offers (as for render):
  --dialog               show the dialog in a window and let the user choose
                         there (needs a display a user sees: not Qt's
                         offscreen or minimal platform); Cancel, or the
                         window closed, writes nothing
  --verbose              also Qt's own messages about the dialog's window
  --frequency HZ         steady tone frequency, 1 Hz to below half the sample
                         rate (a tone that cannot sound there is refused)
  --level DBFS           steady tone peak level, -300 to 0 dBFS
  --identify FORMAT      "EBU Stereo (1000 Hz)", "EBU Stereo (400 Hz)" (stereo),
                         "EBU Multichannel (5.1)", "BLITS (5.1)" (5.1)
What the host decides:
  --sample-rate HZ       whole hertz, 1000 to 768000 (default 48000)
  --channels LAYOUT      stereo, 5.1, or a channel count 1 to 32 (default stereo)
  --module FILE          the module file (default: the one beside this program)
  -h, --help             show this text
)TEXT";

void LeaderOptions::Register(CLI::App& command) {
    AddClipOptions(command, *this);
    AddValueOption(command, "--codec", [this](std::string_view v) { codec = v; });
    AddValueOption(command, "--rate",
                   [this](std::string_view v) { rate = VideoFrameRateNamed(v); });
    AddValueOption(command, "--bars-seconds", [this](std::string_view v) {
        barsSeconds = ParseInRange("--bars-seconds", v, 0.0, 3600.0, "seconds");
    });
    AddValueOption(command, "--black-seconds", [this](std::string_view v) {
        blackSeconds = ParseInRange("--black-seconds", v, 0.0, 3600.0, "seconds");
    });
    AddValueOption(command, "--timecode", [this](std::string_view v) { timecode = v; });
    command.add_flag("--non-drop", nonDrop);
    AddValueOption(command, "FILE", [this](std::string_view v) { file = v; });
}

void LeaderOptions::Finish(std::span<const std::string> surplus) const {
    if (file.empty() || !surplus.empty()) throw UsageError("leader needs exactly one output file");
    CheckClipOptions(*this);
}

}  // namespace barsandtone
