#include "App/LeaderOptions.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>

#include "App/HelpText.h"
#include "App/LeaderFormatTable.h"
#include "App/OptionValues.h"
#include "Base/HostErrors.h"
#include "Base/NumberText.h"
#include "Base/Suggestions.h"
#include "Leader/Section.h"
#include "Media/LeaderFormats.h"

namespace barsandtone::app {
namespace {

constexpr double kLongestSection = 3600.0;  // seconds

// The one of `names` that `text` is; the first is false, the second true.
bool ParseEitherOf(std::string_view option, std::string_view text,
                   const std::array<std::string_view, 2>& names) {
    if (text == names[0]) return false;
    if (text == names[1]) return true;
    throw UsageError(std::string(option) + " must be " + std::string(names[0]) + " or " +
                     std::string(names[1]) + ", not " + Quoted(text));
}
constexpr std::array<std::string_view, 2> kScans = {"progressive", "interlaced"};
constexpr std::array<std::string_view, 2> kFieldOrders = {"bff", "tff"};
constexpr std::array<std::string_view, 2> kAudioTracks = {"one", "mono"};

std::string AspectNames() {
    std::vector<std::string> names;
    for (const std::string_view aspect : media::DisplayAspects()) names.emplace_back(aspect);
    return NameList(names, " or ");
}

// One line a container: its extension, name and codecs, its default first.
std::string ContainerLines() {
    std::string text;
    for (const media::ContainerFormat& container : media::ContainerFormats()) {
        std::string line = "  " + std::string(container.extension);
        line.resize(8, ' ');
        line += std::string(container.description) + ":";
        line.resize(20, ' ');
        for (const media::VideoCodec codec : container.codecs) {
            if (codec != container.codecs.front()) line += ", ";
            line += std::string(media::FormatOf(codec).name);
            if (codec == container.codecs.front()) line += " (default)";
        }
        if (container.onlySampleRate != 0) {
            line += "; " + std::to_string(container.onlySampleRate / 1000) + " kHz sound only";
        }
        text += line + "\n";
    }
    return text;
}

std::string CodecHelp() {
    return OptionHelp("--codec NAME", "4:2:2 video (default: the container's), one of:") +
           LeaderFormatHelp();
}

std::string RateHelp() {
    std::vector<std::string> names;
    std::vector<std::string> fractions;
    for (const VideoFrameRate& rate : VideoFrameRates()) {
        names.emplace_back(rate.name);
        if (rate.denominator != 1) {
            fractions.push_back(std::to_string(rate.numerator) + "/" +
                                std::to_string(rate.denominator));
        }
    }
    return OptionHelp("--rate FPS", NameList(names, " or ") +
                                        " frames a second; the NTSC rates are "
                                        "exactly " +
                                        NameList(fractions, " and ") + " (default 25)");
}

std::string SectionHelp() {
    std::string text;
    for (const leader::SectionKind& kind : leader::SectionKinds()) {
        text += OptionHelp(std::string(kind.lengthOption) + " N",
                           std::string(kind.what) + ", 0 to 3600 seconds (default " +
                               ShortestText(kind.defaultSeconds) + ")");
    }
    return text + OptionHelp("", "(lengths are rounded to whole frames, and said so)");
}

}  // namespace

std::string LeaderOptions::Usage() {
    return R"TEXT(Usage: barsandtone leader [OPTIONS] FILE

Writes a line-up leader into FILE: bars and tone, then black (Y' 64, C' 512)
and digital silence, as one video file with timecode. Every picture and every
sample comes from the module, asked for frame by frame as a host asks. The
file is written under a temporary name and appears only when complete.

The extension of FILE picks the container, --codec its video:
)TEXT" + ContainerLines() +
           CodecHelp() + R"TEXT(
The leader:
)TEXT" + RateHelp() +
           SectionHelp() +
           R"TEXT(  --timecode HH:MM:SS:FF the first frame's timecode (default 00:58:30:00, so
                         that the default leader at 25 fps ends at 01:00:00:00);
                         at 29.97 and 59.94 it counts drop-frame, written with
                         ';' (90 s of clock time are then 2697 or 5394 frames,
                         a frame or two short of 90 s of drop-frame timecode)
  --non-drop             count 29.97 and 59.94 timecode without dropping frames
  --frame-size WxH       even sides, up to 8192x8192 (default 1920x1080)
  --scan SCAN            progressive (default) or interlaced: each frame two
                         fields, the frame rate still the frame's (25 for 1080i25)
  --field-order ORDER    tff or bff, the field first in time of interlaced video
                         (default tff; bff for 720x486)
)TEXT" +
           OptionHelp("--aspect RATIO",
                      AspectNames() +
                          ": the display aspect; for 720x486 and 720x576 it sets the pixel aspect "
                          "(4:3, the default: 10:11 and 12:11; 16:9 anamorphic: 40:33 and 16:11), "
                          "other rasters have square pixels") +
           OptionHelp("--pixel-format NAME",
                      PixelFormatChoices() +
                          ": the module's format to ask for (default: ycbcr8, the SD bars, for "
                          "720x486 and 720x576; ycbcr32f, the HD bars with the ramp, for the "
                          "rest)") +
           R"TEXT(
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
  --audio-tracks TRACKS  one (default): one stream of every channel; mono: one
                         mono stream a channel, in that order, as broadcast MXF
                         carries sound (QuickTime labels each with its channel)

What the dialog offers (as for render):
  --dialog               show the dialog in a window and let the user choose
                         there (needs a display); Cancel writes nothing
  --frequency HZ         steady tone frequency, 1 Hz to half the sample rate
  --level DBFS           steady tone peak level, -300 to 0 dBFS
  --identify FORMAT      an identification sequence, by short or display name:
)TEXT" + IdentificationChoices(25) +
           R"TEXT(What the host decides:
  --sample-rate HZ       whole hertz, 1000 to 768000 (default 48000)
  --channels LAYOUT      mono, stereo, 5.1, 7.1, or a channel count 1 to 32
                         (default stereo)
  --module FILE          the module file (default: the one beside this program)
  -h, --help             show this text
)TEXT";
}

LeaderOptions::LeaderOptions() {
    for (const leader::SectionKind& kind : leader::SectionKinds()) {
        sectionSeconds.push_back(kind.defaultSeconds);
    }
}

void LeaderOptions::Register(CLI::App& command) {
    AddClipOptions(command, *this);
    AddValueOption(command, "--codec", [this](std::string_view v) { codec = v; });
    AddValueOption(command, "--rate",
                   [this](std::string_view v) { rate = VideoFrameRateNamed(v); });
    for (std::size_t s = 0; s < sectionSeconds.size(); ++s) {
        const std::string option(leader::SectionKinds()[s].lengthOption);
        AddValueOption(command, option, [this, s, option](std::string_view v) {
            sectionSeconds[s] = ParseInRange(option, v, 0.0, kLongestSection, "seconds");
        });
    }
    AddValueOption(command, "--timecode", [this](std::string_view v) { timecode = v; });
    command.add_flag("--non-drop", nonDrop);
    AddValueOption(command, "--scan",
                   [this](std::string_view v) { interlaced = ParseEitherOf("--scan", v, kScans); });
    AddValueOption(command, "--field-order", [this](std::string_view v) {
        topFieldFirst = ParseEitherOf("--field-order", v, kFieldOrders);
    });
    AddValueOption(command, "--audio-tracks", [this](std::string_view v) {
        monoTracks = ParseEitherOf("--audio-tracks", v, kAudioTracks);
    });
    AddValueOption(command, "--aspect", [this](std::string_view v) {
        const auto aspects = media::DisplayAspects();
        if (std::find(aspects.begin(), aspects.end(), v) == aspects.end()) {
            throw UsageError("--aspect must be " + AspectNames() + ", not " + Quoted(v));
        }
        aspect = v;
    });
    AddValueOption(command, "FILE", [this](std::string_view v) { file = v; });
}

void LeaderOptions::Finish(std::span<const std::string> surplus) const {
    if (file.empty() || !surplus.empty()) throw UsageError("leader needs exactly one output file");
    CheckClipOptions(*this);
    if (topFieldFirst && !interlaced) {
        throw UsageError("--field-order is for interlaced video: add --scan interlaced");
    }
}

}  // namespace barsandtone::app
