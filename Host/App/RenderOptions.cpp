/*
 * Describes the options of `render`, reads them and checks them against each other. Register
 * attaches a callback to each option that takes a value; most convert it at once, but the timecode
 * is kept as text because its meaning depends on two other options. Finish must run after parsing:
 * it refuses what does not fit together and only then turns the text into startTimecode.
 */
#include "App/RenderOptions.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <tuple>

#include "App/HelpText.h"
#include "App/OptionValues.h"
#include "Base/ChannelLayout.h"
#include "Base/HostErrors.h"
#include "Base/Suggestions.h"
#include "Clip/ClipSource.h"
#include "Clip/PixelFormats.h"

namespace barsandtone::app {
namespace {

// Lists the names from the table ParseSampleFormat searches, so a refusal offers exactly what is
// accepted.
std::vector<std::string> SampleFormatOptions() {
    std::vector<std::string> names;
    for (const media::SampleFormatName& name : media::SampleFormatNames()) {
        names.emplace_back(name.option);
    }
    return names;
}

media::SampleFormat ParseSampleFormat(std::string_view text) {
    // Matches the option's spelling exactly, so "S24" is refused and not read as "s24".
    for (const media::SampleFormatName& name : media::SampleFormatNames()) {
        if (name.option == text) return name.format;
    }
    throw UsageError("--sample-format must be one of " + NameList(SampleFormatOptions(), ", ") +
                     ", not " + Quoted(text) + DidYouMean(text, SampleFormatOptions()));
}

std::string RateNames() {
    std::vector<std::string> names;
    for (const VideoFrameRate& rate : VideoFrameRates()) {
        // The mark for the default is tied to the name "25", the same rate Finish falls back on;
        // change both together.
        names.push_back(std::string(rate.name) + (rate.name == "25" ? " (default)" : ""));
    }
    return NameList(names, ", ");
}

// A hexadecimal mask of the speaker bits WAVE_FORMAT_EXTENSIBLE defines.
uint32_t ParseChannelMask(std::string_view text) {
    // Eighteen bits, 0 to 17, one for each speaker position. The type is wider than the mask, so
    // the comparison below is made in 64 bits.
    constexpr int64_t kEverySpeaker = 0x3FFFF;
    // The prefix is required so that a decimal number is not quietly read as hexadecimal: "63"
    // would become 0x63. It is cut off below because from_chars does not accept it.
    if (!text.starts_with("0x") && !text.starts_with("0X")) {
        throw UsageError("--channel-mask needs a hexadecimal mask such as 0x3F, not " +
                         Quoted(text));
    }
    uint32_t mask = 0;
    const std::string_view digits = text.substr(2);
    // from_chars skips no spaces, takes no sign for an unsigned type and reports failure through
    // its result instead of throwing, so every outcome has to be tested by hand.
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), mask, 16);
    // Each test catches a different input: "0x" has no digits, "0x1FFFFFFFF" overflows 32 bits,
    // "0x3G" stops before its end, and "0x40000" is one past the highest mask. "0x3F" passes all
    // four as 63.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        mask > kEverySpeaker) {
        throw UsageError("--channel-mask " + std::string(text) +
                         " is not a speaker mask from 0x0 to 0x3FFFF");
    }
    return mask;
}

}  // namespace

// Limits and defaults in the fixed text, such as 16384 samples or five seconds, are plain words
// that do not follow the constants in the code.
std::string RenderOptions::Usage() {
    return R"TEXT(Usage: barsandtone render [OPTIONS] DIR

Creates a clip as a host does (settings through the module's dialog, then the
clip's description) and writes into DIR, creating it if needed:
  audio.wav     WAV (WAVE_FORMAT_EXTENSIBLE with the speaker mask of the layout;
                5.1 is stored in the file order L R C LFE Ls Rs, mask 0x3F),
                RF64 when its data passes 4 GiB
  frame.png     one frame of the bars, 8-bit RGB (BT.601 from video-range YCbCr)
  waveform.png  the clip's peak data, one labelled lane per channel, with a
                level scale and a time ruler
The files appear together, and only when all are complete. One command at a
time writes into DIR: a second one started meanwhile refuses at once.

What the dialog offers, chosen in the module's dialog as a user would (the
defaults need no dialog: 1000 Hz at -12.04 dBFS; the module shows its dialog
for stereo and 5.1 clips only):
)TEXT" + DialogChoicesHelp("renders nothing") +
           "What the host decides:\n" + ClipOptionHelp("--sample-rate") +
           ClipOptionHelp("--channels") +
           R"TEXT(  --duration SECONDS     audio length (default: the clip's, five seconds)
  --block-size SAMPLES   samples per audio request, 1 to 16384 (default 1024)
)TEXT" + ClipOptionHelp("--frame-size") +
           PixelFormatHelp(" (default: the first the module offers)") +
           "  --waveform-size WxH    waveform size, up to 8192x8192 (default 1920x480)\n" +
           ClipOptionHelp("--module") + R"TEXT(How the WAV file stores the audio:
  --sample-format NAME   f32 (the module's exact samples, the default), s24 or
                         s16 (rounded to nearest, saturated, no dither)
  --channel-mask MASK    the speaker mask, 0x0 to 0x3FFFF (default: 0x4 mono,
                         0x3 stereo, 0x3F 5.1, 0x63F 7.1, none otherwise)
  --timecode HH:MM:SS:FF the start's timecode: adds a broadcast extension (bext)
                         whose time reference is its sample count since
                         midnight; at 29.97 and 59.94 it counts drop-frame,
                         written with ';'
)TEXT" + OptionHelp("--rate FPS", "the frame rate the timecode counts: " + RateNames()) +
           R"TEXT(  --non-drop             count 29.97 and 59.94 timecode without dropping frames

  -h, --help             show this text
)TEXT";
}

void RenderOptions::Register(CLI::App& command) {
    // No callback is passed for --frame-size, so the raster names that `leader` takes are not read
    // here.
    AddClipOptions(command, *this);
    AddValueOption(command, "--duration", [this](std::string_view v) {
        // The range starts at 0, and Finish refuses 0 itself. Left unset, the optional stands for
        // the clip's own length.
        durationSeconds = ParseInRange("--duration", v, 0.0, 3600.0, "seconds");
    });
    AddValueOption(command, "--block-size", [this](std::string_view v) {
        // ParseWhole answers 64 bits; the bounds of 1 and the longest request keep the value
        // positive and small enough for the cast to lose nothing.
        blockSize =
            static_cast<uint32_t>(ParseWhole("--block-size", v, 1, clip::kLongestAudioRequest));
    });
    AddValueOption(command, "--waveform-size", [this](std::string_view v) {
        std::tie(waveformWidth, waveformHeight) = ParseSize("--waveform-size", v);
    });
    AddValueOption(command, "--sample-format",
                   [this](std::string_view v) { sampleFormat = ParseSampleFormat(v); });
    AddValueOption(command, "--channel-mask",
                   [this](std::string_view v) { channelMask = ParseChannelMask(v); });
    AddValueOption(command, "--timecode", [this](std::string_view v) { mTimecodeText = v; });
    // Keeps the address of the rate, so VideoFrameRateNamed must return an entry that outlives
    // parsing. Null means that --rate was not given, which Finish relies on.
    AddValueOption(command, "--rate",
                   [this](std::string_view v) { mFrameRate = &VideoFrameRateNamed(v); });
    command.add_flag("--non-drop", mNonDrop);
    AddValueOption(command, "DIR", [this](std::string_view v) { outputDir = v; });
}

// Not const, unlike the Finish of `leader`, because it stores the parsed start timecode.
void RenderOptions::Finish(std::span<const std::string> surplus) {
    if (outputDir.empty() || !surplus.empty()) {
        throw UsageError("render needs exactly one output folder");
    }
    CheckClipOptions(*this);
    // An unset duration passes; only a value the user gave is tested.
    if (durationSeconds && *durationSeconds <= 0.0) {
        throw UsageError("--duration must be more than 0 seconds");
    }
    // A mask may name fewer speakers than there are channels, but not more: 0x3F names six and is
    // refused for a stereo clip, while 0x3 is accepted for 5.1.
    if (channelMask && SpeakerCount(*channelMask) > channelCount) {
        throw UsageError("--channel-mask names " + std::to_string(SpeakerCount(*channelMask)) +
                         " speakers, more than the " + std::to_string(channelCount) +
                         " channels of the clip");
    }
    // Alone, --rate or --non-drop would change nothing in the output, so each is refused without a
    // timecode to apply to.
    if (mFrameRate != nullptr && !mTimecodeText) {
        throw UsageError("--rate is the frame rate of --timecode; give --timecode too");
    }
    if (mNonDrop && !mTimecodeText) {
        throw UsageError("--non-drop tells how --timecode counts; give --timecode too");
    }
    if (mTimecodeText) {
        // The rate and the way of counting have to be settled before the text can be read: at
        // 29.97 it counts drop-frame unless --non-drop is given. Without --timecode, startTimecode
        // is left as it was.
        const VideoFrameRate& rate = mFrameRate ? *mFrameRate : VideoFrameRateNamed("25");
        startTimecode = Timecode::Parse(*mTimecodeText, TimecodeFormatFor(rate, mNonDrop));
    }
}

}  // namespace barsandtone::app
