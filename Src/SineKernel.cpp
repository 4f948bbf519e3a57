/*
 * Turns ticks, rates and tone parameters into filled float buffers. ToneSpan reduces a tone to a
 * start angle, a step and a gain, RenderTone writes it as a sine, a constant level or zeros, and
 * the channel functions do that work once and copy the result. Since the phase comes from the
 * absolute sample index, pieces rendered separately need no phase handed from one to the next.
 */
#include "SineKernel.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "Primitives/VectorOps.h"

namespace {

constexpr double kTicksPerSecond = static_cast<double>(kelmediatypes::kTicksPerSecond);

// 2pi rounded to single precision and widened: the tone's phase is defined
// with this constant, not with the double-precision 2pi.
constexpr float kTwoPiFloat = 6.2831855f;
static_assert(std::bit_cast<uint32_t>(kTwoPiFloat) == 0x40C90FDB);
constexpr double kTwoPi = kTwoPiFloat;
static_assert(kTwoPi == 6.2831854820251465);

// 2^63: the first double that no longer fits in int64.
constexpr double kInt64Limit = 9223372036854775808.0;

// The angle of the first sample: only whole cycles of x are removed.
// std::trunc gives what converting to int64 and back gives wherever that
// conversion is defined, and leaves larger magnitudes (already whole) alone.
double StartAngle(int64_t sampleIndex, double increment) {
    // At 1000 Hz and 48000 Hz the increment is 1/48, so index 100 gives 2.0833 cycles; 0.0833
    // remains, an angle of about 0.5236. A negative index keeps its sign and gives a negative
    // angle.
    const double cycles = static_cast<double>(sampleIndex) * increment;
    return (cycles - std::trunc(cycles)) * kTwoPi;
}

}  // namespace

FrameRate FrameRateFromHz(float hz) {
    const double rate = hz;
    if (rate == 0.0) return kelmediatypes::kFrameRate_None;
    const double ticks = kTicksPerSecond / rate;
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    // The upper end is exclusive because 2^63 itself does not fit, while -2^63 does.
    if (!(ticks >= -kInt64Limit && ticks < kInt64Limit)) return kelmediatypes::kFrameRate_None;
    return FrameRate(static_cast<int64_t>(ticks));
}

double HzFromFrameRate(FrameRate rate) {
    if (rate == kelmediatypes::kFrameRate_None) return 0.0;
    // The truncated ticks make this an approximate inverse: 44056 Hz is stored as 5765752 ticks
    // and comes back as about 44056.005 Hz.
    return kTicksPerSecond / static_cast<double>(rate.TicksPerFrame());
}

bool IsSignalRate(FrameRate rate) {
    return rate.TicksPerFrame() > 0 && rate != kelmediatypes::kFrameRate_None;
}

SineSpan ToneSpan(FrameRate rate, TickTime time, float frequency, float amplitude) {
    // Callers test IsSignalRate first: the no-rate count would make this a division by 0.0.
    const double increment = static_cast<double>(frequency) / HzFromFrameRate(rate);
    return {StartAngle(time.ToFrame64(rate), increment), increment * kTwoPi, amplitude};
}

void RenderTone(FrameRate rate, TickTime time, float frequency, float amplitude, float* out,
                int64_t count, ToneFill fill) {
    if (count <= 0) return;
    // Tested before the rate, because a level needs no sample period.
    if (fill == ToneFill::kLevel) {
        std::fill_n(out, count, amplitude);
    } else if (IsSignalRate(rate)) {
        WriteSines(ToneSpan(rate, time, frequency, amplitude), out, count);
    } else {
        ZeroSamples(out, count);
    }
}

void RenderToneOnChannels(FrameRate rate, const ChannelList& channels, TickTime time,
                          float frequency, float amplitude, float* const* buffers, int64_t offset,
                          int64_t count, ToneFill fill) {
    if (channels.empty()) return;
    float* const rendered = buffers[channels.front()] + offset;
    RenderTone(rate, time, frequency, amplitude, rendered, count, fill);
    // The first channel must not be listed again, since VectorCopy forbids overlap.
    for (auto channel = channels.begin() + 1; channel != channels.end(); ++channel)
        CopySamples(rendered, buffers[*channel] + offset, count);
}

void SilenceChannels(const ChannelList& channels, float* const* buffers, int64_t offset,
                     int64_t count) {
    if (buffers == nullptr || channels.empty()) return;
    float* const cleared = buffers[channels.front()] + offset;
    ZeroSamples(cleared, count);
    for (auto channel = channels.begin() + 1; channel != channels.end(); ++channel)
        CopySamples(cleared, buffers[*channel] + offset, count);
}

int64_t PieceLength(FrameRate rate, TickTime pieceStart, TickTime boundary, TickTime requestEnd) {
    const TickTime end = requestEnd < boundary ? requestEnd : boundary;
    const int64_t length = (end - pieceStart).ToFrame64(rate);
    // A piece shorter than one sample still counts as 1, so a caller stepping by this length moves
    // on.
    return length == 0 ? 1 : length;
}

void CopySamples(const float* source, float* destination, int64_t count) {
    // A count of 3000000000 becomes runs of 2147483647 and 852516353 samples.
    ForEachVectorRun(count, [&](int64_t offset, int32_t run) {
        VectorCopy(source + offset, destination + offset, run);
    });
}

void ZeroSamples(float* destination, int64_t count) {
    ForEachVectorRun(count,
                     [&](int64_t offset, int32_t run) { VectorZero(destination + offset, run); });
}
