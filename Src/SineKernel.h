#pragma once

// The one routine that writes tone samples, the two that spread a rendered or
// a silent span over several channels, and the rate helpers that the request
// handlers and the identification sequences share. Nothing here keeps state.
// [any thread, reentrant]

#include <cstdint>
#include <limits>

#include "ChannelList.h"
#include "SineSamples.h"
#include "kelmediatypes/TickTime.h"

using kelmediatypes::FrameRate;
using kelmediatypes::TickTime;

// 0 Hz is the no-rate count; any other rate is 254016000000 / hz truncated
// toward zero. A quotient that does not fit in int64 (NaN, or a rate too close
// to 0) also gives the no-rate count.
FrameRate FrameRateFromHz(float hz);

// 0.0 for the no-rate count, else 254016000000 / ticks.
double HzFromFrameRate(FrameRate rate);

// A rate that has a sample period: more than 0 ticks and not the no-rate count.
// Only such a rate can carry a sine or place samples in time.
bool IsSignalRate(FrameRate rate);

// What a tone's samples hold: the sine, or its level in every sample (the upper
// values of peaks whose points cannot follow the tone).
enum class ToneFill { kSine, kLevel };

// The sine of a tone at a signal rate from time on: the first sample's angle
// from the fractional cycles of its absolute index, time.ToFrame64(rate), the
// step of (frequency / rate in Hz) times 2pi rounded to float, and the gain.
SineSpan ToneSpan(FrameRate rate, TickTime time, float frequency, float amplitude);

// Writes out[0] to out[count - 1]: the amplitude itself for kLevel, else the
// sine whose phase follows from the absolute index of the first sample,
// time.ToFrame64(rate). Without a signal rate the sine is 0.0.
void RenderTone(FrameRate rate, TickTime time, float frequency, float amplitude, float* out,
                int64_t count, ToneFill fill);

// Renders `count` samples at `offset` into the first listed channel and copies
// them to the others; an empty list writes nothing.
void RenderToneOnChannels(FrameRate rate, const ChannelList& channels, TickTime time,
                          float frequency, float amplitude, float* const* buffers, int64_t offset,
                          int64_t count, ToneFill fill);

// Clears `count` samples at `offset` in every listed channel; a null buffer
// array or an empty list writes nothing.
void SilenceChannels(const ChannelList& channels, float* const* buffers, int64_t offset,
                     int64_t count);

// The samples of the rate from pieceStart to the earlier of boundary and
// requestEnd, but at least 1.
int64_t PieceLength(FrameRate rate, TickTime pieceStart, TickTime boundary, TickTime requestEnd);

// The vector operations count in 32 bits: calls fn(offset, n) for runs of at
// most `longest` samples that together cover [0, count).
template <class Fn>
void ForEachVectorRun(int64_t count, Fn&& fn,
                      int32_t longest = std::numeric_limits<int32_t>::max()) {
    for (int64_t offset = 0; offset < count; offset += longest) {
        const int64_t left = count - offset;
        fn(offset, static_cast<int32_t>(left < longest ? left : longest));
    }
}

// Copies or clears `count` samples, in as many vector runs as it takes.
void CopySamples(const float* source, float* destination, int64_t count);
void ZeroSamples(float* destination, int64_t count);
