/*
 * Builds the help text of `leader`, registers its options and refuses combinations that contradict
 * each other. The help is largely composed from the same tables the option readers search, so a
 * new codec, raster or section kind shows up in both. The constructor fills the default section
 * lengths, Register attaches callbacks that store each value in the options object, and Finish
 * must run last, once every callback has. Checks on a single value sit in the callbacks; those
 * needing several options sit in Finish, because options may come in any order.
 */
#include "App/LeaderOptions.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <tuple>

#include "App/HelpText.h"
#include "App/LeaderFormatTable.h"
#include "App/LeaderSections.h"
#include "App/OptionValues.h"
#include "Base/HostErrors.h"
#include "Base/NumberText.h"
#include "Base/Suggestions.h"
#include "Leader/Section.h"
#include "Media/LeaderFormats.h"
#include "Media/Raster.h"

namespace barsandtone::app {
namespace {

// The one of `names` that `text` is; the first is false, the second true.
bool ParseEitherOf(std::string_view option, std::string_view text,
                   const std::array<std::string_view, 2>& names) {
    // The match is exact, case included, and the position in `names` decides the answer:
    // "interlaced" is kScans[1], so --scan interlaced reads as true.
    if (text == names[0]) return false;
    if (text == names[1]) return true;
    throw UsageError(std::string(option) + " must be " + std::string(names[0]) + " or " +
                     std::string(names[1]) + ", not " + Quoted(text));
}
// In these three pairs the second name is the one for which the option's bool is true, so swapping
// two names inverts the option. Finish also indexes kScans with the bool to name the scan in a
// refusal.
constexpr std::array<std::string_view, 2> kScans = {"progressive", "interlaced"};
constexpr std::array<std::string_view, 2> kFieldOrders = {"bff", "tff"};
constexpr std::array<std::string_view, 2> kAudioTracks = {"one", "mono"};

// Shared by the help and by the refusal of an unknown --aspect, so both list the same ratios.
std::string AspectNames() {
    std::vector<std::string> names;
    for (const std::string_view aspect : media::DisplayAspects()) names.emplace_back(aspect);
    return NameList(names, " or ");
}

// One line a container: its extension, name and codecs, its default first.
std::string ContainerLines() {
    // The codecs are gathered apart from the head so that HangingText can wrap them under column
    // 20 while the head stays on the first line.
    std::string text;
    for (const media::ContainerFormat& container : media::ContainerFormats()) {
        std::string head = "  " + std::string(container.extension);
        // Pads the extension to a column of 8: two spaces and four characters make 6, so two more
        // spaces follow. resize also shortens, so an extension of more than 6 characters would
        // lose its end.
        head.resize(8, ' ');
        head += std::string(container.description) + ":";
        std::string codecs;
        // The front codec is the container's default. It is recognised by value, not by position,
        // so it must stand only once in the list: a repeat would get no comma before it and a
        // second "(default)".
        for (const media::VideoCodec codec : container.codecs) {
            if (codec != container.codecs.front()) codecs += ", ";
            codecs += std::string(media::FormatOf(codec).name);
            if (codec == container.codecs.front()) codecs += " (default)";
        }
        // 0 means that the container sets no limit on the sample rate. The division is whole, so
        // 48000 reads as 48 kHz, but a rate such as 44100 would read as 44.
        if (container.onlySampleRate != 0) {
            codecs += "; " + std::to_string(container.onlySampleRate / 1000) + " kHz sound only";
        }
        text += HangingText(head, codecs, 20);
    }
    return text;
}

// The rows of LeaderFormatHelp directly follow the option's own entry, whose text ends in a colon
// to introduce them.
std::string CodecHelp() {
    return OptionHelp("--codec NAME", "4:2:2 video (default: the container's), one of:") +
           LeaderFormatHelp();
}

// Collects two lists in one pass: every rate's name, and the exact fraction of those that are not
// whole. 29.97, held as 30000 over 1001, appears in both, while 25 over 1 appears only by name.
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
    // The default is spelled out here and set by the initialiser of LeaderOptions::rate; the two
    // must change together.
    return OptionHelp("--rate FPS", NameList(names, " or ") +
                                        " frames a second; the NTSC rates are "
                                        "exactly " +
                                        NameList(fractions, " and ") + " (default 25)");
}

// Lays out three parts from the section table: --sections with its default list, one row for each
// kind, then the options that set a single length.
std::string SectionHelp() {
    std::string defaults;
    for (const leader::SectionKind& kind : leader::SectionKinds()) {
        // A kind without a length option is not in the default list. Register skips the same
        // kinds, so the help shows just the length options that exist.
        if (kind.lengthOption.empty()) continue;
        // The comma goes before each item but the first, which gives text in the form --sections
        // itself takes, such as "bars:60,black:30".
        defaults += (defaults.empty() ? "" : ",") + std::string(kind.name) + ":" +
                    ShortestText(kind.defaultSeconds);
    }
    std::string text =
        OptionHelp("--sections LIST",
                   "the leader's sections in order, KIND:LENGTH separated by commas, "
                   "each LENGTH 0 to 3600 seconds (60, 0.5) or frames (48f) (default " +
                       defaults + "); the kinds:");
    // One line a kind after the option's, as the codecs are listed.
    for (const leader::SectionKind& kind : leader::SectionKinds()) {
        // Names start at column 25 and descriptions at 36. A name of nine characters ends at 34
        // and gets two spaces; one of twelve ends at 37, past the column, and the max still leaves
        // it one space.
        std::string line(25, ' ');
        line += kind.name;
        line.resize(std::max(line.size() + 1, std::size_t{36}), ' ');
        text += line + std::string(kind.what) + "\n";
    }
    for (const leader::SectionKind& kind : leader::SectionKinds()) {
        if (kind.lengthOption.empty()) continue;
        text += OptionHelp(std::string(kind.lengthOption) + " N",
                           std::string(kind.what) + ", 0 to 3600 seconds (default " +
                               ShortestText(kind.defaultSeconds) + ")");
    }
    return text + OptionHelp("",
                             "(the lengths of the default list; lengths are rounded to whole "
                             "frames, and said so)");
}

// One line a raster name: "1080i25  1920x1080 interlaced at 25 fps".
std::string RasterLines() {
    std::string text;
    for (const RasterName& raster : RasterNames()) {
        std::string line(25, ' ');
        line += raster.name;
        // Unlike the rows of section kinds, this width is fixed: a name has 12 columns.
        // "486i29.97" takes nine and leaves three spaces; a name of 12 would touch the size after
        // it, and a longer one would be cut.
        line.resize(37, ' ');
        text += line + std::to_string(raster.width) + "x" + std::to_string(raster.height) +
                (raster.interlaced ? " interlaced" : " progressive") + " at " +
                std::string(raster.rate) + " fps\n";
    }
    return text;
}

// WxH, or a raster's name, which also sets the rate and scan not given.
void ReadFrameSize(LeaderOptions& options, std::string_view text) {
    // The name is looked up first, so the names decide what counts as a raster. The pointer stays
    // null for a plain WxH, which is how Finish knows there is no rate or scan to compare.
    options.raster = RasterNamed(text);
    if (options.raster == nullptr) {
        // Text without an "x" cannot be a size, so it is taken for a mistyped name and gets a
        // suggestion: "1080i52" ends here. Text with one, such as "1920x", goes on to ParseSize
        // and gets the refusal for sizes.
        if (text.find('x') == std::string_view::npos) {
            std::vector<std::string> names;
            for (const RasterName& raster : RasterNames()) names.emplace_back(raster.name);
            throw UsageError("--frame-size needs WIDTHxHEIGHT or a raster's name (" +
                             RasterNameList() + "), not " + Quoted(text) + DidYouMean(text, names));
        }
        std::tie(options.frameWidth, options.frameHeight) = ParseSize("--frame-size", text);
        return;
    }
    options.frameWidth = options.raster->width;
    options.frameHeight = options.raster->height;
    // The result does not depend on which option is read first. If --rate was read before, its
    // flag keeps the user's rate; if it is read afterwards, its callback overwrites the raster's.
    // Either way Finish sees the user's rate and can compare it with the raster's own.
    if (!options.rateGiven) options.rate = VideoFrameRateNamed(options.raster->rate);
    if (!options.scanGiven) options.interlaced = options.raster->interlaced;
}

}  // namespace

// Joins fixed text with the parts made from tables. The fixed parts print exactly as laid out,
// spaces and line breaks included, and the defaults in them do not follow the code. The default
// first timecode, for example, is 01:00:00:00 less 60 s of bars and 30 s of black, 00:58:30:00,
// and has to be edited by hand if a default length changes.
std::string LeaderOptions::Usage() {
    return R"TEXT(Usage: barsandtone leader [OPTIONS] FILE

Writes a leader into FILE, one video file with timecode that ends on the
programme start: by default bars and tone, then black (Y' 64, C' 512) and
digital silence; with --sections also a slate and a countdown with its sync
flash and pop. The bars and tone and the pop come from the module, asked for
frame by frame as a host asks. The file is written under a temporary name and
appears only when complete; its folder must exist.

The extension of FILE picks the container, --codec its video:
)TEXT" + ContainerLines() +
           CodecHelp() + R"TEXT(
The leader:
)TEXT" + RateHelp() +
           SectionHelp() +
           R"TEXT(  --programme-start HH:MM:SS:FF
                         the timecode of the programme's first frame, the frame
                         after the leader's last (default 01:00:00:00); at
                         29.97 and 59.94 it counts drop-frame, written with ';'
  --timecode HH:MM:SS:FF the leader's first frame (default 00:58:30:00 at 25 fps
                         with the default sections: the programme start less
                         the leader's length); given alone, the leader starts
                         there and the programme starts where it ends; with
                         --programme-start, the last section (black) stretches
                         or shrinks to meet it
  --non-drop             count 29.97 and 59.94 timecode without dropping frames
  --plan                 print the timeline (each section's kind, first and last
                         timecode, frames and samples) and write nothing
  --frame-size WxH       even sides, up to 8192x8192, for DNxHR HQX 8192x8176
                         (default 1920x1080); a frame whose encoding needs
                         more memory than is free is refused before writing;
                         or a raster's name, which sets the rate and the scan
                         too (a --rate or --scan that differs is refused):
)TEXT" + RasterLines() +
           R"TEXT(  --scan SCAN            progressive (default) or interlaced: each frame two
                         fields, the rate still the frame's (25 for 1080i25)
  --field-order ORDER    tff or bff, the field first in time of interlaced video
                         (default tff; bff for 720x486)
)TEXT" +
           OptionHelp("--aspect RATIO",
                      AspectNames() +
                          ": the display aspect; for 720x486 and 720x576 it sets the pixel aspect "
                          "(4:3, the default: 10:11 and 12:11; 16:9 anamorphic: 40:33 and 16:11), "
                          "other rasters have square pixels") +
           PixelFormatHelp(
               ": the module's format to ask for (default: ycbcr8, the SD bars, for "
               "720x486 and 720x576; ycbcr32f, the HD bars with the ramp, for the "
               "rest)") +
           R"TEXT(
The slate (a text card in the title-safe area, with a clock counting the
seconds to the programme start; silent):
  --slate-field KEY=VALUE
                         a field of the slate; repeatable, shown in the order
                         given (after those of --slate)
  --slate FILE.json      the slate's fields from a JSON object of strings, in
                         the file's order
  --slate-no-technical   leave out the fields the leader knows, which otherwise
                         follow: picture, codec, audio layout, line-up,
                         programme start and duration
  --programme-duration HH:MM:SS:FF
                         the programme's duration, shown on the slate
                         (default none)

The countdown runs to the programme start, so it is last or followed only by
black: one numeral a second down to 3, then at exactly 2 s the sync frame, a
full-frame flash with one frame of 1 kHz on every channel at the clip's tone
level (--level), asked of the module as a second clip; then black and silence.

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
  --audio-tracks TRACKS  one: one stream of every channel (the default in .mov
                         and .mkv); mono: one mono stream a channel, in that
                         order, as broadcast MXF carries sound (the default in
                         .mxf; QuickTime labels each with its channel)
  --tracks GROUP[,GROUP...]
                         the sound from several clips of the module, one a
                         group, their channels one after the other; each
                         GROUP is LAYOUT:LINE-UP, the layout as --channels
                         takes it, the line-up an identification (by short or
                         display name, for its layout), tone (the steady tone
                         of --frequency and --level) or silence; e.g.
                         "stereo:ebu-stereo-1000,5.1:blits,stereo:silence"
                         for 10 channels (not with --channels, --identify or
                         --dialog)

What the dialog offers (as for render):
)TEXT" + DialogChoicesHelp("writes nothing") +
           "What the host decides:\n" + ClipOptionHelp("--sample-rate") +
           ClipOptionHelp("--channels") + ClipOptionHelp("--module") +
           "  -h, --help             show this text\n";
}

LeaderOptions::LeaderOptions() {
    // One entry for each kind, including those without a length option, so that an index into
    // sectionSeconds is also an index into SectionKinds. Register counts on this.
    for (const leader::SectionKind& kind : leader::SectionKinds()) {
        sectionSeconds.push_back(kind.defaultSeconds);
    }
}

// The callbacks hold `this` and run during parsing, so the object must stay alive and in place
// until then. A copy made after registration would not receive the values.
void LeaderOptions::Register(CLI::App& command) {
    // The callback takes over the reading of --frame-size, so that a raster's name is accepted
    // there as well as WxH.
    AddClipOptions(command, *this, [this](std::string_view v) { ReadFrameSize(*this, v); });
    AddValueOption(command, "--codec", [this](std::string_view v) {
        // Only the name is tested here, not whether the container of FILE carries the codec. An
        // unset codec stays empty, which means the container's default.
        if (media::VideoCodecNamed(v) == nullptr) {
            std::vector<std::string> known;
            for (const media::VideoCodecFormat& format : media::VideoCodecFormats()) {
                known.emplace_back(format.name);
            }
            throw UsageError("unknown --codec " + Quoted(v) + "; the codecs are " +
                             NameList(known, ", ") + DidYouMean(v, known));
        }
        codec = v;
    });
    AddValueOption(command, "--rate", [this](std::string_view v) {
        rate = VideoFrameRateNamed(v);
        // Records that the user chose the rate, even if it equals the default of 25, so that a
        // raster's name does not replace it.
        rateGiven = true;
    });
    // Adds one option for each kind that has a length option, so a new row in the table needs no
    // code here.
    for (std::size_t s = 0; s < sectionSeconds.size(); ++s) {
        const std::string option(leader::SectionKinds()[s].lengthOption);
        if (option.empty()) continue;
        // `s` and `option` are captured by copy because the callback runs long after this turn of
        // the loop; references to them would dangle.
        AddValueOption(command, option, [this, s, option](std::string_view v) {
            // One flag serves every length option, since Finish needs to know only whether any was
            // given alongside --sections.
            sectionSeconds[s] = ParseInRange(option, v, 0.0, kLongestSection, "seconds");
            lengthShorthandGiven = true;
        });
    }
    AddValueOption(command, "--sections", [this](std::string_view v) {
        // An empty list has to be refused here: empty `sections` means the default list, so
        // "--sections=" would otherwise pass as if the option had not been given.
        if (v.empty()) throw UsageError("--sections needs a list such as bars:60,black:30");
        sections = v;
    });
    // Timecodes are kept as text because what they mean depends on the rate and on --non-drop,
    // which may come later on the command line.
    AddValueOption(command, "--timecode", [this](std::string_view v) { timecode = v; });
    AddValueOption(command, "--programme-start", [this](std::string_view v) {
        programmeStart = v;
        // Tells a typed 01:00:00:00 from the identical default. That matters beside --timecode,
        // where only a start that was given makes the last section stretch or shrink.
        programmeStartGiven = true;
    });
    command.add_flag("--non-drop", nonDrop);
    AddValueOption(command, "--scan", [this](std::string_view v) {
        interlaced = ParseEitherOf("--scan", v, kScans);
        // Set for either value, so "--scan progressive" counts as a choice although progressive is
        // the default, and can contradict an interlaced raster.
        scanGiven = true;
    });
    AddValueOption(command, "--field-order", [this](std::string_view v) {
        // Both values fill the optional, bff with false and tff with true; left empty, the raster
        // decides.
        topFieldFirst = ParseEitherOf("--field-order", v, kFieldOrders);
    });
    AddValueOption(command, "--audio-tracks", [this](std::string_view v) {
        monoTracks = ParseEitherOf("--audio-tracks", v, kAudioTracks);
    });
    AddValueOption(command, "--tracks", [this](std::string_view v) {
        // Empty `tracks` means one group with the layout of --channels, so an empty value would
        // silently be the same as no option.
        if (v.empty()) throw UsageError("--tracks needs groups such as stereo:tone,5.1:blits");
        tracks = v;
    });
    // The groups set the channels and each its own line-up.
    for (const char* other : {"--channels", "--identify", "--dialog"}) {
        // get_option throws for a name not yet registered, so this loop must come after both
        // AddClipOptions and --tracks. CLI11 then refuses the pair while parsing, before Finish
        // runs.
        command.get_option("--tracks")->excludes(command.get_option(other));
    }
    AddValueOption(command, "--aspect", [this](std::string_view v) {
        const auto aspects = media::DisplayAspects();
        if (std::find(aspects.begin(), aspects.end(), v) == aspects.end()) {
            throw UsageError("--aspect must be " + AspectNames() + ", not " + Quoted(v));
        }
        aspect = v;
    });
    command.add_flag("--plan", planOnly);
    AddValueOption(command, "--slate", [this](std::string_view v) { slateFile = v; });
    // One value each time it is given, so that FILE after it stays the operand.
    command.add_option("--slate-field", slateFieldTexts)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    command.add_flag("--slate-no-technical", slateNoTechnical);
    AddValueOption(command, "--programme-duration",
                   [this](std::string_view v) { programmeDuration = v; });
    AddValueOption(command, "FILE", [this](std::string_view v) { file = v; });
}

// Changes nothing and only refuses; the first problem found is the one reported.
void LeaderOptions::Finish(std::span<const std::string> surplus) const {
    // No operand leaves `file` empty, and a second one arrives in `surplus`.
    if (file.empty() || !surplus.empty()) throw UsageError("leader needs exactly one output file");
    // The length options would have no effect on a list that carries its own lengths, so the pair
    // is refused rather than one of them ignored.
    if (!sections.empty() && lengthShorthandGiven) {
        throw UsageError(
            "--bars-seconds and --black-seconds set the lengths of the default list; with "
            "--sections, give the lengths in the list");
    }
    CheckClipOptions(*this);
    if (raster != nullptr) {
        const std::string named = "--frame-size " + std::string(raster->name);
        const VideoFrameRate& own = VideoFrameRateNamed(raster->rate);
        // Compares the exact fractions, not the names. With 1080i25 and --rate 29.97, 30000/1001
        // differs from 25/1 and is refused. Without --rate the raster's own rate was copied in by
        // ReadFrameSize, so the test passes.
        if (rate.numerator != own.numerator || rate.denominator != own.denominator) {
            throw UsageError(named + " runs at " + std::string(own.name) +
                             " frames a second; --rate " + std::string(rate.name) +
                             " contradicts it");
        }
        if (interlaced != raster->interlaced) {
            // The first name is the raster's scan, the second the user's: 1080i25 with --scan
            // progressive reports "is interlaced; --scan progressive contradicts it".
            throw UsageError(named + " is " + (raster->interlaced ? "interlaced" : "progressive") +
                             "; --scan " + std::string(kScans[interlaced ? 1 : 0]) +
                             " contradicts it");
        }
    }
    // Tests whether the option was given, not its value, so bff is refused for progressive video
    // just as tff is. A raster name such as 1080i25 has already set `interlaced`, so it needs no
    // --scan beside it.
    if (topFieldFirst && !interlaced) {
        throw UsageError("--field-order is for interlaced video: add --scan interlaced");
    }
}

}  // namespace barsandtone::app
