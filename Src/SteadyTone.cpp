/*
 * Turns the channel count into a channel list and leaves rendering and copying to
 * RenderToneOnChannels.
 */
#include "SteadyTone.h"

void RenderSteadyTone(FrameRate rate, TickTime start, float frequency, float amplitude,
                      float* const* buffers, int32_t channelCount, int64_t count, ToneFill fill) {
    RenderToneOnChannels(rate, LeadingChannels(channelCount), start, frequency, amplitude, buffers,
                         0, count, fill);
}
