/*
 * Defines the verify command's options: their help text, their parsing and the check for exactly
 * one file. Register ties each option to a handler that converts the value and stores it in the
 * VerifyOptions object, raising UsageError for a value it refuses. Finish is meant for after the
 * parse, when the file is known. The helpers above them translate typed names of speakers and
 * sequences into the spellings the rest of the program uses.
 */
#include "App/VerifyOptions.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>

#include "App/OptionValues.h"
#include "Base/ChannelLayout.h"
#include "Base/HostErrors.h"
#include "Base/Suggestions.h"
#include "Base/Timecode.h"
#include "Clip/IdentificationFormats.h"
#include "Lineup/Sound/LineupSequences.h"

namespace barsandtone::app {
namespace {

// The sizes are compared first because this form of std::equal reads as many characters from b as
// a has. The casts are needed since std::tolower is undefined for negative values other than EOF.
bool SameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// `--layout L,R,C,LFE,Ls,Rs`: names separated by commas, each a speaker's
// short name (any letter case).
std::vector<std::string> ParseLayout(std::string_view text) {
    // The order of the names is kept, as it stands for the order of the file's channels.
    std::vector<std::string> names;
    std::size_t from = 0;
    while (true) {
        const std::size_t comma = text.find(',', from);
        // For the last word comma is npos, which substr takes as "up to the end"; subtracting from
        // it would only obscure that.
        const std::string_view word =
            text.substr(from, comma == std::string_view::npos ? comma : comma - from);
        std::string name;
        // Speaker names are numbered from 0 without a gap, and the first empty one ends the list.
        // The stored name is the table's spelling, not the typed one, so "lfe" is kept as LFE.
        for (int bit = 0; !SpeakerName(bit).empty(); ++bit) {
            if (SameLetters(word, SpeakerName(bit))) name = SpeakerName(bit);
        }
        // An empty word matches no speaker, so "L,,R" and a trailing comma are refused here too.
        if (name.empty()) {
            throw UsageError("--layout names " + Quoted(word) +
                             ", not a speaker (L, R, C, LFE, Ls, Rs, Lc, Rc, Cs, Lss, Rss, ...)");
        }
        names.push_back(name);
        if (comma == std::string_view::npos) break;
        from = comma + 1;
    }
    return names;
}

// A display name of the module's dialog ("BLITS (5.1)") is the sequence of
// its short name.
std::string SequenceName(std::string_view typed) {
    // A name that is no identification format is passed on as typed, and the caller's lookup
    // decides whether it is a sequence.
    const clip::IdentificationFormat* format = clip::IdentificationFormatNamed(typed);
    return format != nullptr ? std::string(format->shortName) : std::string(typed);
}

// Used for the "did you mean" suggestion, so it offers names that come from the sequence table
// itself.
std::vector<std::string> SequenceNames() {
    std::vector<std::string> names;
    for (const lineup::SequenceModel& model : lineup::Sequences()) {
        names.emplace_back(lineup::SequenceName(model.id));
    }
    return names;
}

}  // namespace

// The defaults quoted in this text repeat the initial values in VerifyOptions, and the ranges
// repeat the bounds given in Register. Nothing ties them together, so a change to one has to be
// made in the other by hand.
std::string VerifyOptions::Usage() {
    return R"TEXT(Usage: barsandtone verify [OPTIONS] FILE

Reads a recording of line-up tone and tells, channel by channel, which channel
of which sequence it carries, the right way up or not, at what level and
frequency, and how late against the reference channel; then a verdict.

FILE is any file libsndfile reads (WAV, WAVE_FORMAT_EXTENSIBLE, BWF, RF64,
AIFF, FLAC, ...) or the audio of a video file that libavformat reads (MOV,
MXF, MKV, ...): any sample rate from 1000 to 768000 Hz, 1 to 32 channels.
It must be a regular file: a pipe or a device is refused.

For a video file it also reads the picture: the bars (the module's, SMPTE RP
219's, EIA/SMPTE EG 1's) patch by patch against the codes of the tagged
matrix and range, with the fault named (matrix, range, chroma-swap, gain,
offset, sub-black-clipped, super-white-clipped, tags); the start timecode; the
sections (bars, black, slate, countdown, programme); the sync of a sync
frame (a one-frame flash with a one-frame tone burst); and the programme
start against the sync frame, which is 2 s of timecode before it (the fault
timecode when it is not), and against --programme-start.

Sequences: ebu-stereo-1000, ebu-stereo-400, ebu-multichannel, blits,
blits-82.5 (BLITS with its LFE burst at 82.5 Hz), glits, blits-downmix and
ebu-multichannel-downmix (their Lo/Ro fold-downs, ITU-R BS.775), steady-tone;
the module's four also by their display names ("BLITS (5.1)").

  --json                 one JSON object instead of text
  --expect SEQUENCE      fail unless the recording carries SEQUENCE
  --layout L,R,C,LFE,Ls,Rs
                         the channel each file channel should carry, in file
                         order (names: L R C LFE Ls Rs Lc Rc Cs Lss Rss); default:
                         the file's channel mask or layout, else L R for two
                         channels and L R C LFE Ls Rs for six
  --level-tolerance DB   how far a level may be off its nominal, 0 to 60 dB
                         (default 0.5)
  --nominal-level DBFS   the level the line-up's main tones should have, -60
                         to 0 dBFS (default -18, as EBU R 49, EBU multichannel,
                         BLITS and GLITS publish it; -20 for chains aligned to
                         SMPTE RP 155); quieter parts and a steady tone are
                         held against it
  --track N[,N...]       the audio streams of a video file to read, by their
                         number in the file (as ffprobe counts them), their
                         channels side by side in that order (default: every
                         audio stream, in stream order)
  --picture-tolerance CODES
                         how far a bars patch may be off its codes, 0 to 100
                         codes at 10 bits, scaled to the stream's depth
                         (default 4)
  --sync-tolerance MS    how far the sound of a sync frame (a one-frame flash
                         with a one-frame tone burst) may be from its picture,
                         0 to 1000 ms (default half a frame)
  --programme-start HH:MM:SS:FF
                         fail unless the programme starts at this timecode,
                         counted from the file's start timecode as it counts
                         (drop-frame or not; ';' before the frames for
                         drop-frame)
  -h, --help             show this text

Exit status: 0 pass, 3 fail (the problems are listed), 1 the file cannot be
read, 2 bad command line.
)TEXT";
}

// The handlers capture this, so the object must stay alive and at the same address until the
// command line has been parsed. An option that is not given leaves its member at the initial
// value, which is how an empty optional comes to mean "use the default".
void VerifyOptions::Register(CLI::App& command) {
    command.add_flag("--json", json);
    AddValueOption(command, "--expect", [this](std::string_view v) {
        expect = lineup::SequenceFromName(SequenceName(v));
        // The lookup can fail in two ways, with no value or with kUnknown, and neither may be
        // accepted as an expectation.
        if (!expect || *expect == lineup::SequenceId::kUnknown) {
            throw UsageError("--expect names " + Quoted(v) +
                             ", not a sequence (see barsandtone help verify)" +
                             DidYouMean(v, SequenceNames()));
        }
    });
    AddValueOption(command, "--layout", [this](std::string_view v) { layout = ParseLayout(v); });
    AddValueOption(command, "--level-tolerance", [this](std::string_view v) {
        // The bounds are in the option's own unit, and the member takes the value only when
        // ParseInRange returns.
        levelToleranceDb = ParseInRange("--level-tolerance", v, 0.0, 60.0, "dB");
    });
    AddValueOption(command, "--nominal-level", [this](std::string_view v) {
        nominalLevelDbfs = ParseInRange("--nominal-level", v, -60.0, 0.0, "dBFS");
    });
    AddValueOption(command, "--track", [this](std::string_view v) {
        // A new value replaces the list instead of adding to it, since an empty list means every
        // stream and the handler owns the whole selection.
        tracks.clear();
        std::string_view rest = v;
        while (true) {
            const std::size_t comma = rest.find(',');
            const std::string_view item = rest.substr(0, comma);
            // Streams are kept in the order typed: "2,0" reads stream 2 first. An empty item is
            // handed to ParseWhole like any other, and the upper bound keeps the cast to int
            // lossless.
            tracks.push_back(static_cast<int>(ParseWhole("--track", item, 0, 65535)));
            if (comma == std::string_view::npos) break;
            rest = rest.substr(comma + 1);
        }
    });
    AddValueOption(command, "--picture-tolerance", [this](std::string_view v) {
        pictureToleranceCodes = ParseInRange("--picture-tolerance", v, 0.0, 100.0, "codes");
    });
    AddValueOption(command, "--sync-tolerance", [this](std::string_view v) {
        syncToleranceMs = ParseInRange("--sync-tolerance", v, 0.0, 1000.0, "ms");
    });
    AddValueOption(command, "--programme-start", [this](std::string_view v) {
        // Its frames are held to the file's rate once the file is read.
        std::string shape(v);
        // Only the separator before the frames may be a semicolon: "01:00:00;02" is checked as
        // "01:00:00:02". The size test keeps the index within a short text.
        if (shape.size() > 8 && shape[8] == ';') shape[8] = ':';
        try {
            // Called for its exception alone; the parsed timecode is dropped. The rate of 60
            // stands in for the file's own, which is not known yet.
            Timecode::Parse(shape, TimecodeFormatFor(VideoFrameRateNamed("60"), true));
        } catch (const UsageError&) {
            // Replaces the parser's message with one that names the option and quotes the text as
            // typed, before the separator was changed.
            throw UsageError("--programme-start takes HH:MM:SS:FF (or HH:MM:SS;FF), not " +
                             Quoted(v));
        }
        // Stores the typed text, not shape, because the semicolon tells drop-frame from non-drop.
        programmeStart = v;
    });
    AddValueOption(command, "FILE", [this](std::string_view v) { file = v; });
}

void VerifyOptions::Finish(std::span<const std::string> surplus) const {
    // A missing FILE leaves the path empty, so one test covers both no operand and an empty one.
    if (file.empty() || !surplus.empty()) throw UsageError("verify needs exactly one file");
}

}  // namespace barsandtone::app
