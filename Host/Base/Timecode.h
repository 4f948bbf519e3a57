#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace barsandtone {

// A video frame rate as an exact fraction: the NTSC rates are 24000/1001,
// 30000/1001 and 60000/1001, never 23.976 or 29.97 rounded.
struct VideoFrameRate {
    std::string_view name;  // as people write it: "29.97"
    int32_t numerator = 0;  // frames per `denominator` seconds
    int32_t denominator = 1;
    int32_t timecodeBase = 0;  // frames counted in one timecode second: 30 for 29.97
    // Frame numbers that drop-frame timecode skips a minute: 2 at 29.97, 4 at
    // 59.94, 0 where the rate has no drop-frame timecode.
    int32_t droppedPerMinute = 0;

    double Hz() const { return static_cast<double>(numerator) / denominator; }
};

// The rates the host writes, slowest first: 23.976, 24, 25, 29.97, 30, 50, 59.94, 60.
std::span<const VideoFrameRate> VideoFrameRates();

// The rate with this name ("29.97") or exact fraction ("30000/1001", "25/1").
// Raises UsageError naming the rates there are.
const VideoFrameRate& VideoFrameRateNamed(std::string_view text);

// The audio samples that come before frame `frame` (counted from 0) at
// `sampleRate` Hz: frame × sampleRate / rate, rounded to nearest. The span of
// frame n is SamplesBeforeFrame(n + 1) - SamplesBeforeFrame(n): at 29.97 and
// 48 kHz the spans run 1602, 1601, 1602, 1601, 1602 and then repeat, so the
// audio never drifts from the pictures. `frame` and `sampleRate` are not negative.
int64_t SamplesBeforeFrame(int64_t frame, const VideoFrameRate& rate, int64_t sampleRate);

// How a timecode counts the frames of a rate.
struct TimecodeFormat {
    VideoFrameRate rate;
    // Drop-frame: frame numbers 00 and 01 (00 to 03 at 59.94) are skipped at the
    // start of every minute but every tenth, so the timecode keeps to the clock.
    bool dropFrame = false;
};

// Drop-frame where the rate counts it, unless `nonDrop` asks for plain counting.
TimecodeFormat TimecodeFormatFor(const VideoFrameRate& rate, bool nonDrop);

// The fields of a timecode HH:MM:SS:FF.
struct TimecodeFields {
    int32_t hours = 0;
    int32_t minutes = 0;
    int32_t seconds = 0;
    int32_t frames = 0;
};

// One frame of a day, counted from midnight: 00:00:00:00 is frame 0. The
// count wraps at midnight, as timecode does.
class Timecode {
  public:
    // Reads HH:MM:SS:FF, two digits each; ';' (or ':') before the frames for
    // drop-frame. Raises UsageError for malformed text, a field out of range
    // (hours 24, frames at or above the timecode base), a frame number that
    // drop-frame skips, and ';' for a timecode counted without dropping frames.
    static Timecode Parse(std::string_view text, const TimecodeFormat& format);
    // Any frame count; wrapped into the day.
    static Timecode AtFrame(int64_t framesSinceMidnight, const TimecodeFormat& format);

    // HH:MM:SS:FF, with ';' before the frames for drop-frame.
    std::string Text() const;
    TimecodeFields Fields() const;
    int64_t FramesSinceMidnight() const { return mFrames; }
    // The audio samples from midnight to this frame at `sampleRate` Hz: the
    // time reference of a broadcast WAV file. 10:00:00:00 at 25 fps and 48 kHz
    // is 1 728 000 000.
    int64_t SamplesSinceMidnight(int64_t sampleRate) const;
    const TimecodeFormat& Format() const { return mFormat; }

    // The timecode `frames` frames later (or earlier), wrapped into the day.
    Timecode operator+(int64_t frames) const { return AtFrame(mFrames + frames, mFormat); }

  private:
    Timecode(const TimecodeFormat& format, int64_t frames) : mFormat(format), mFrames(frames) {}

    TimecodeFormat mFormat;
    int64_t mFrames;
};

// The frames of one day in the format: 2 160 000 at 25 fps, 2 589 408 at 29.97 drop-frame.
int64_t FramesPerDay(const TimecodeFormat& format);

}  // namespace barsandtone
