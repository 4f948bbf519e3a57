#pragma once

#include <cstdint>

#include "SineKernel.h"

// The BLITS 5.1 line-up, a 13.4-second cycle: each channel alone with a tone
// of its own in the order 0, 1, 4, 5, 2, 3; then 1000 Hz on channels 0 and 1
// with channel 0 interrupted four times; then 2000 Hz on all six at a lower
// level. Writes only channels 0 to 5, and of those only the ones below
// channelCount. [any thread, reentrant]
void RenderBlitsIdent(FrameRate rate, TickTime start, float* const* buffers, int32_t channelCount,
                      int64_t count, ToneFill fill);
