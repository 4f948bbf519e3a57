/*
 * Converts between timecode text, frame counts since midnight and sample positions. A Timecode
 * holds just its format and the real number of frames since midnight; Parse takes the skipped
 * drop-frame numbers out on the way in, and Fields puts them back for display. Sample positions
 * come from the real frame count and the exact rate fraction, so they follow elapsed time and not
 * the displayed digits.
 */
#include "Base/Timecode.h"

#include <array>
#include <charconv>
#include <cstdio>

#include "Base/HostErrors.h"

namespace barsandtone {
namespace {

// clang-format off
constexpr std::array<VideoFrameRate, 8> kVideoFrameRates = {{
    // name    numerator denominator base dropped
    {"23.976", 24000,    1001,       24,  0},
    {"24",     24,       1,          24,  0},
    {"25",     25,       1,          25,  0},
    {"29.97",  30000,    1001,       30,  2},
    {"30",     30,       1,          30,  0},
    {"50",     50,       1,          50,  0},
    {"59.94",  60000,    1001,       60,  4},
    {"60",     60,       1,          60,  0},
}};
// clang-format on

constexpr int64_t kMinutesPerDay = 24 * 60;

std::string RateNames() {
    std::string names;
    for (const VideoFrameRate& rate : kVideoFrameRates) {
        names += (names.empty() ? "" : ", ") + std::string(rate.name);
    }
    return names;
}

// A positive whole number written in decimal digits only, or -1.
int64_t ParseCount(std::string_view text) {
    int64_t value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so the end must be reached as well:
    // "30x" is refused, and so are "", "0" and "-5".
    if (error != std::errc() || end != text.data() + text.size() || value < 1) return -1;
    return value;
}

// "29.970" and "30.0" name 29.97 and 30: a decimal's trailing zeros say nothing.
bool SameDecimal(const VideoFrameRate& rate, std::string_view text) {
    // Without a point the zeros count: stripping them would let "240" pass for 24.
    if (text.find('.') == std::string_view::npos) return false;
    while (text.ends_with('0')) text.remove_suffix(1);
    if (text.ends_with('.')) text.remove_suffix(1);
    return text == rate.name;
}

bool SameFraction(const VideoFrameRate& rate, std::string_view fraction) {
    const std::size_t slash = fraction.find('/');
    if (slash == std::string_view::npos) return false;
    const int64_t numerator = ParseCount(fraction.substr(0, slash));
    const int64_t denominator = ParseCount(fraction.substr(slash + 1));
    if (numerator < 1 || denominator < 1) return false;
    // Cross-multiplied, so unreduced fractions match exactly: 60000/2002 is 29.97, as 60000 * 1001
    // equals 2002 * 30000.
    return numerator * rate.denominator == denominator * rate.numerator;
}

// Zero for a non-drop format, which lets the formulas below serve both kinds of counting.
int64_t DroppedPerMinute(const TimecodeFormat& format) {
    return format.dropFrame ? format.rate.droppedPerMinute : 0;
}

std::string TwoDigits(int64_t value) {
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "%02d", static_cast<int>(value));
    return text.data();
}

std::string FormatText(const TimecodeFields& fields, bool dropFrame) {
    return TwoDigits(fields.hours) + ":" + TwoDigits(fields.minutes) + ":" +
           TwoDigits(fields.seconds) + (dropFrame ? ";" : ":") + TwoDigits(fields.frames);
}

// The fields of "HH:MM:SS:FF" with ':' or ';' before the frames; false when the
// text has another shape.
bool SplitFields(std::string_view text, TimecodeFields& fields, char& frameSeparator) {
    constexpr std::string_view kShape = "00:00:00:00";
    if (text.size() != kShape.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digitWanted = kShape[i] == '0';
        const char c = text[i];
        if (digitWanted ? (c < '0' || c > '9') : (c != ':' && (i != 8 || c != ';'))) return false;
    }
    const auto field = [text](std::size_t at) {
        return (text[at] - '0') * 10 + text[at + 1] - '0';
    };
    fields = {field(0), field(3), field(6), field(9)};
    frameSeparator = text[8];
    return true;
}

}  // namespace

std::span<const VideoFrameRate> VideoFrameRates() {
    return kVideoFrameRates;
}

// The answer refers to an entry of the constant table, so it stays valid for the whole run.
const VideoFrameRate& VideoFrameRateNamed(std::string_view text) {
    for (const VideoFrameRate& rate : kVideoFrameRates) {
        if (text == rate.name || SameDecimal(rate, text) || SameFraction(rate, text)) return rate;
    }
    throw UsageError("unknown frame rate \"" + std::string(text) + "\"; the rates are " +
                     RateNames() + " (or exact fractions such as 30000/1001)");
}

int64_t SamplesBeforeFrame(int64_t frame, const VideoFrameRate& rate, int64_t sampleRate) {
    // Whole groups of `numerator` frames hold an exact number of samples; only
    // the rest is rounded, which keeps the products small.
    const int64_t groups = frame / rate.numerator;
    const int64_t rest = frame % rate.numerator;
    const int64_t restScaled = rest * sampleRate * rate.denominator;
    // Adding half the divisor rounds to the nearest sample, for frames from 0 up. Frame 1 at 29.97
    // and 48000 Hz lies at 1601.6 samples and answers 1602.
    return groups * sampleRate * rate.denominator +
           (2 * restScaled + rate.numerator) / (2 * static_cast<int64_t>(rate.numerator));
}

TimecodeFormat TimecodeFormatFor(const VideoFrameRate& rate, bool nonDrop) {
    return {rate, rate.droppedPerMinute > 0 && !nonDrop};
}

int64_t FramesPerDay(const TimecodeFormat& format) {
    // Every tenth minute keeps all its numbers, 144 of the day's 1440. Drop-frame 29.97 therefore
    // has 2592000 - 1296 * 2 = 2589408 frames a day.
    const int64_t keptMinutes = kMinutesPerDay / 10;
    return kMinutesPerDay * 60 * format.rate.timecodeBase -
           (kMinutesPerDay - keptMinutes) * DroppedPerMinute(format);
}

Timecode Timecode::Parse(std::string_view text, const TimecodeFormat& format) {
    const std::string quoted = "the timecode \"" + std::string(text) + "\"";
    TimecodeFields fields;
    char frameSeparator = ':';
    if (!SplitFields(text, fields, frameSeparator)) {
        throw UsageError(quoted + " is not of the form HH:MM:SS:FF");
    }
    const int64_t base = format.rate.timecodeBase;
    const std::string rateName = std::string(format.rate.name) + " fps";
    if (fields.hours > 23 || fields.minutes > 59 || fields.seconds > 59) {
        throw UsageError(quoted + " is not a time of day (00:00:00 to 23:59:59)");
    }
    if (fields.frames >= base) {
        throw UsageError(quoted + " has frame " + TwoDigits(fields.frames) + ", but at " +
                         rateName + " the frames run from 00 to " + TwoDigits(base - 1));
    }
    // The reverse is accepted: with ':' in a drop-frame format the frames are still counted as
    // drop-frame, since the format decides and not the separator.
    if (frameSeparator == ';' && !format.dropFrame) {
        throw UsageError(quoted + " is drop-frame (';'), but the timecode at " + rateName +
                         " is counted without dropping frames" +
                         (format.rate.droppedPerMinute > 0 ? " (--non-drop)" : ""));
    }
    const int64_t dropped = DroppedPerMinute(format);
    const int64_t minutes = 60 * fields.hours + fields.minutes;
    if (fields.seconds == 0 && fields.frames < dropped && minutes % 10 != 0) {
        throw UsageError(quoted + " does not exist: drop-frame timecode skips frames 00 to " +
                         TwoDigits(dropped - 1) + " at the start of each minute but every tenth");
    }
    // minutes - minutes / 10 is how many minute starts so far skipped numbers. At drop-frame
    // 29.97, 00:01:00;02 gives 1800 + 2 - 2 = 1800, the frame right after 00:00:59;29, which is
    // 1799.
    const int64_t frames =
        (60 * minutes + fields.seconds) * base + fields.frames - dropped * (minutes - minutes / 10);
    return Timecode(format, frames);
}

Timecode Timecode::AtFrame(int64_t framesSinceMidnight, const TimecodeFormat& format) {
    const int64_t day = FramesPerDay(format);
    // The remainder of a negative number is negative in C++, so a day is added before the second
    // one. Frame -1 becomes the last frame of the day, and a full day wraps to 0.
    return Timecode(format, ((framesSinceMidnight % day) + day) % day);
}

TimecodeFields Timecode::Fields() const {
    const int64_t base = mFormat.rate.timecodeBase;
    const int64_t dropped = DroppedPerMinute(mFormat);
    // Number the frame as if no frame numbers were skipped: add back those
    // skipped in the whole ten-minute blocks and in the minutes of this block.
    int64_t numbered = mFrames;
    if (dropped > 0) {
        // For 29.97 these are 1798 frames in a minute that skips numbers and 17982 in ten minutes,
        // of which nine skip.
        const int64_t perMinute = 60 * base - dropped;
        const int64_t perTenMinutes = 600 * base - 9 * dropped;
        const int64_t blocks = mFrames / perTenMinutes;
        const int64_t intoBlock = mFrames % perTenMinutes;
        numbered += 9 * dropped * blocks;
        // The first minute of a block skips nothing and is longer by `dropped`, hence the
        // subtraction. At 29.97, frame 1799 adds 0 and stays 00:00:59;29, while frame 1800 adds 2
        // and reads 00:01:00;02.
        if (intoBlock > dropped) numbered += dropped * ((intoBlock - dropped) / perMinute);
    }
    const int64_t totalSeconds = numbered / base;
    return {static_cast<int32_t>(totalSeconds / 3600), static_cast<int32_t>(totalSeconds / 60 % 60),
            static_cast<int32_t>(totalSeconds % 60), static_cast<int32_t>(numbered % base)};
}

std::string Timecode::Text() const {
    return FormatText(Fields(), mFormat.dropFrame);
}

int64_t Timecode::SamplesSinceMidnight(int64_t sampleRate) const {
    // Uses the real frames, so 01:00:00;00 at drop-frame 29.97 is frame 107892, or sample
    // 172799827 at 48000 Hz, slightly short of a full hour's 172800000.
    return SamplesBeforeFrame(mFrames, mFormat.rate, sampleRate);
}

}  // namespace barsandtone
