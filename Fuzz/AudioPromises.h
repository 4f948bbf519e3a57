#pragma once

#include <cstdint>
#include <span>

#include "ToneSettings.h"

namespace fuzz {

// What the samples of audio and peak requests must hold, for any settings and
// any position, from the settings alone: no sample left unwritten, every
// sample within the amplitude of what sounds there, exactly 0.0 where the
// sequence is silent, channels outside the sequence as the host left them.

// Every channel buffer starts as this byte: the float it makes is a NaN, which
// no written sample may be, so a sample left unwritten is caught.
inline constexpr uint8_t kUnwrittenByte = 0xFF;

// The buffers of one request after the call, one per channel the settings name.
using Channels = std::span<const float* const>;

// The ticks of one sample at a rate, as the time base converts it
// (254016000000 / hz, toward zero); 0 when the rate has no sample period.
int64_t TicksPerSample(float hz);

// Every sample of the channels still holds the bytes it started with.
void RequireUnwritten(Channels channels, int64_t count, const char* promise);

void RequireAudioPromises(const ToneSettings& settings, int64_t startSample, int64_t count,
                          Channels channels);
void RequirePeakPromises(const ToneSettings& settings, int64_t startSample, float peakRate,
                         int64_t count, Channels upper, Channels lower);

// The most that a sample of the second part of an audio request split after
// `split` samples may differ from the same sample of the whole request: each
// part restarts its phase from its own first sample, and the kernel's angle
// step drifts from the ideal sine. Negative where the positions wrap the time
// base or run past the last sample index, which promises no agreement.
double SplitDriftBound(const ToneSettings& settings, int64_t startSample, int64_t count,
                       int64_t split);

// The parts of a request split after `split` of its `count` samples against
// the whole: the first part exactly the whole's, the second within `bound` of
// it (or the same bits, as a NaN left unwritten in both).
void RequireSplitAgrees(Channels whole, Channels first, Channels second, int64_t split,
                        int64_t count, double bound);

}  // namespace fuzz
