#include "AudioPromises.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>
#include <utility>

#include "FuzzChecks.h"
#include "IdentTimelines.h"

namespace fuzz {
namespace {

constexpr double kTicksPerSecond = 254016000000.0;
constexpr uint32_t kUnwrittenBits = 0x01010101u * kUnwrittenByte;
constexpr uint32_t kSignBit = 0x80000000u;

// The kernel advances its angle by the cycle fraction times 2pi rounded to
// single precision, which exceeds 2pi by this much per cycle.
constexpr double kTwoPiOfKernel = static_cast<double>(6.2831855f);
constexpr double kTwoPiExcess = kTwoPiOfKernel - 6.283185307179586;

uint32_t Bits(float value) {
    return std::bit_cast<uint32_t>(value);
}

bool Within(float sample, float level) {
    return std::isfinite(sample) && std::fabs(sample) <= std::fabs(level);
}

// The tick times of a request's samples, when none of them wraps the time base.
struct SampleTimes {
    bool placed = false;
    int64_t first = 0;
    int64_t step = 0;

    int64_t Tick(int64_t i) const { return first + i * step; }
};

SampleTimes Place(int64_t startSample, int64_t clipTicks, int64_t outputTicks, int64_t count) {
    SampleTimes times;
    int64_t span = 0;
    int64_t last = 0;
    if (clipTicks <= 0 || outputTicks <= 0) return times;
    if (__builtin_mul_overflow(startSample, clipTicks, &times.first) ||
        __builtin_mul_overflow(count, outputTicks, &span) ||
        __builtin_add_overflow(times.first, span, &last)) {
        return times;
    }
    times.placed = true;
    times.step = outputTicks;
    return times;
}

// The run that sounds at sample i and the first sample after i that may lie in
// another; the run is null where the sequence is not defined (positions that
// wrap, media times before 0).
std::pair<const SlotRun*, int64_t> RunFrom(const IdentTimeline& timeline, const SampleTimes& times,
                                           int64_t i) {
    if (!times.placed || times.Tick(i) < 0) return {nullptr, i + 1};
    const int64_t tick = times.Tick(i);
    // The samples before the slot's end share its run.
    const int64_t slotLeft = timeline.slotTicks - tick % timeline.slotTicks;
    const int64_t sameSlot = slotLeft / times.step + (slotLeft % times.step != 0 ? 1 : 0);
    return {&RunAt(timeline, tick), i + sameSlot};
}

void RequireWritten(float sample) {
    Require(Bits(sample) != kUnwrittenBits, "every requested sample is written");
}

void RequireUntouched(const float* channel, int64_t count, const char* promise) {
    for (int64_t i = 0; i < count; ++i) Require(Bits(channel[i]) == kUnwrittenBits, promise);
}

void RequireSilence(Channels channels, int64_t count, const char* promise) {
    for (const float* channel : channels) {
        for (int64_t i = 0; i < count; ++i) {
            RequireWritten(channel[i]);
            Require(channel[i] == 0.0f, promise);
        }
    }
}

void RequireSameAsFirst(Channels channels, int64_t count) {
    for (const float* channel : channels.subspan(std::min<std::size_t>(1, channels.size()))) {
        Require(
            std::memcmp(channel, channels[0], static_cast<std::size_t>(count) * sizeof(float)) == 0,
            "every channel carries the same steady tone");
    }
}

// A steady tone needs a sample rate with a period and a finite frequency and
// amplitude; without them the module writes silence.
bool SteadyToneSounds(const ToneSettings& settings) {
    return TicksPerSample(settings.sampleRate) > 0 && std::isfinite(settings.frequency) &&
           std::isfinite(settings.amplitude);
}

// The leading channels an identification sequence writes: its own, never one
// that the settings do not name.
int32_t SequenceChannels(const IdentTimeline* timeline, int32_t named) {
    return timeline != nullptr ? std::min(timeline->channels, named) : 0;
}

// Each sample of the sequence's channels: its run's tone within the run's
// level (exactly the level when the tone is held constant, as peaks are),
// exactly 0.0 where the run is silent; within the loudest level where the
// sequence is not defined.
void RequireSequence(const IdentTimeline& timeline, const SampleTimes& times, int64_t count,
                     Channels channels, bool heldConstant) {
    const SlotRun* run = nullptr;
    int64_t runUntil = 0;  // the first sample that may lie in another slot
    for (int64_t i = 0; i < count; ++i) {
        if (i >= runUntil) std::tie(run, runUntil) = RunFrom(timeline, times, i);
        for (std::size_t c = 0; c < channels.size(); ++c) {
            const float sample = channels[c][i];
            RequireWritten(sample);
            if (run == nullptr) {
                Require(Within(sample, kIdentLevel),
                        "an identification sample stays within the sequence's level");
            } else if ((run->sounding >> c & 1u) == 0) {
                Require(sample == 0.0f, "a channel is exactly 0.0 where the sequence is silent");
            } else if (heldConstant) {
                Require(sample == run->amplitude, "a sounding peak is the tone's amplitude");
            } else {
                Require(Within(sample, run->amplitude), "a tone stays within its amplitude");
            }
        }
    }
}

// lower[i] is upper[i] times -1.0 (negated) or 1.0: the same value with the
// sign flipped or kept, and a NaN for a NaN (a channel that the sequence left
// as the host filled it).
void RequireLowerFromUpper(Channels upper, Channels lower, int64_t count, bool negated) {
    const uint32_t flip = negated ? kSignBit : 0u;
    for (std::size_t c = 0; c < lower.size(); ++c) {
        for (int64_t i = 0; i < count; ++i) {
            const float up = upper[c][i];
            const float low = lower[c][i];
            Require(std::isnan(up) ? std::isnan(low) : Bits(low) == (Bits(up) ^ flip),
                    negated ? "each lower value is its upper value negated"
                            : "each lower value is its upper value");
        }
    }
}

}  // namespace

int64_t TicksPerSample(float hz) {
    const double rate = hz;
    if (rate == 0.0) return 0;
    const double ticks = kTicksPerSecond / rate;
    if (!(ticks >= 1.0 && ticks < 9223372036854775808.0)) return 0;
    return static_cast<int64_t>(ticks);
}

void RequireUnwritten(Channels channels, int64_t count, const char* promise) {
    for (const float* channel : channels) RequireUntouched(channel, count, promise);
}

void RequireAudioPromises(const ToneSettings& settings, int64_t startSample, int64_t count,
                          Channels channels) {
    if (settings.mode != kModeIdentifyChannels) {
        if (!SteadyToneSounds(settings)) {
            RequireSilence(channels, count, "a steady tone that cannot sound is silence");
            return;
        }
        for (const float* channel : channels) {
            for (int64_t i = 0; i < count; ++i) {
                RequireWritten(channel[i]);
                Require(Within(channel[i], settings.amplitude),
                        "a steady tone stays within its amplitude");
            }
        }
        RequireSameAsFirst(channels, count);
        return;
    }
    const IdentTimeline* timeline = IdentTimelineFor(settings.identifierFormat);
    const int32_t written = SequenceChannels(timeline, static_cast<int32_t>(channels.size()));
    for (std::size_t c = static_cast<std::size_t>(written); c < channels.size(); ++c)
        RequireUntouched(channels[c], count, "channels outside the sequence keep their bytes");
    if (written == 0) return;
    const Channels sequence = channels.first(static_cast<std::size_t>(written));
    const int64_t clipTicks = TicksPerSample(settings.sampleRate);
    if (clipTicks == 0) {
        RequireSilence(sequence, count, "a sequence without a sample rate is silence");
        return;
    }
    RequireSequence(*timeline, Place(startSample, clipTicks, clipTicks, count), count, sequence,
                    false);
}

void RequirePeakPromises(const ToneSettings& settings, int64_t startSample, float peakRate,
                         int64_t count, Channels upper, Channels lower) {
    if (count <= 0) return;
    const int64_t clipTicks = TicksPerSample(settings.sampleRate);
    const int64_t peakTicks = TicksPerSample(peakRate);
    if (settings.mode == kModeIdentifyChannels) {
        const IdentTimeline* timeline = IdentTimelineFor(settings.identifierFormat);
        const int32_t written = SequenceChannels(timeline, static_cast<int32_t>(upper.size()));
        for (std::size_t c = static_cast<std::size_t>(written); c < upper.size(); ++c)
            RequireUntouched(upper[c], count, "channels outside the sequence keep their bytes");
        const Channels sequence = upper.first(static_cast<std::size_t>(written));
        if (written > 0 && clipTicks == 0) {
            RequireSilence(sequence, count, "a sequence without a sample rate is silence");
        } else if (written > 0) {
            RequireSequence(*timeline, Place(startSample, clipTicks, peakTicks, count), count,
                            sequence, true);
        }
        RequireLowerFromUpper(upper, lower, count, true);
        return;
    }
    if (!SteadyToneSounds(settings)) {
        RequireSilence(upper, count, "a steady tone that cannot sound is silence");
        RequireSilence(lower, count, "a steady tone that cannot sound is silence");
        return;
    }
    // A tone at or above the point rate is followed by its envelope.
    const double peakHz = peakTicks > 0 ? kTicksPerSecond / static_cast<double>(peakTicks) : 0.0;
    const bool envelope = static_cast<double>(settings.frequency) >= peakHz;
    for (const float* channel : upper) {
        for (int64_t i = 0; i < count; ++i) {
            RequireWritten(channel[i]);
            if (envelope) {
                Require(channel[i] == settings.amplitude,
                        "a tone above the point rate peaks at its amplitude");
            } else {
                Require(Within(channel[i], settings.amplitude),
                        "a steady tone stays within its amplitude");
            }
        }
    }
    RequireSameAsFirst(upper, count);
    RequireLowerFromUpper(upper, lower, count, envelope);
}

double SplitDriftBound(const ToneSettings& settings, int64_t startSample, int64_t count,
                       int64_t split) {
    int64_t end = 0;
    if (__builtin_add_overflow(startSample, count, &end)) return -1.0;
    const int64_t clipTicks = TicksPerSample(settings.sampleRate);
    double hz = 0.0;
    double level = 0.0;
    if (settings.mode == kModeIdentifyChannels) {
        const IdentTimeline* timeline = IdentTimelineFor(settings.identifierFormat);
        if (timeline == nullptr) return 0.0;
        hz = timeline->highestHz;
        level = kIdentLevel;
    } else {
        if (!SteadyToneSounds(settings)) return 0.0;
        hz = std::fabs(static_cast<double>(settings.frequency));
        level = std::fabs(static_cast<double>(settings.amplitude));
    }
    if (clipTicks == 0) return 0.0;
    if (!Place(startSample, clipTicks, clipTicks, count).placed) return -1.0;
    // Cycles per sample, and the cycles counted up to the request's end.
    const double increment = hz * static_cast<double>(clipTicks) / kTicksPerSecond;
    const auto samples = static_cast<double>(count);
    const double cycles = (std::fabs(static_cast<double>(startSample)) + samples) * increment;
    // The whole request carries the drift of the samples before the split; each
    // part also starts from a fractional cycle that carries up to one cycle's.
    const double drift = kTwoPiExcess * (1.0 + static_cast<double>(split) * increment);
    // Rounding: of the starting cycle count, and of each addition to the angle.
    constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
    const double angleLimit = kTwoPiOfKernel * (1.0 + samples * increment);
    const double rounding = 4.0 * kEpsilon * (kTwoPiOfKernel * cycles + samples * angleLimit);
    // Plus the rounding of the two samples to single precision, where below the
    // normal range a step is denorm_min whatever the level.
    using Float = std::numeric_limits<float>;
    return level * (drift + rounding) + 2.0 * (level * Float::epsilon() + Float::denorm_min());
}

void RequireSplitAgrees(Channels whole, Channels first, Channels second, int64_t split,
                        int64_t count, double bound) {
    for (std::size_t c = 0; c < whole.size(); ++c) {
        Require(
            std::memcmp(first[c], whole[c], static_cast<std::size_t>(split) * sizeof(float)) == 0,
            "the first part of a split request is the whole's, exactly");
        for (int64_t i = 0; i < count - split; ++i) {
            const float a = whole[c][split + i];
            const float b = second[c][i];
            Require(Bits(a) == Bits(b) || std::fabs(static_cast<double>(a) - b) <= bound,
                    "the second part of a split request agrees with the whole within the drift");
        }
    }
}

}  // namespace fuzz
