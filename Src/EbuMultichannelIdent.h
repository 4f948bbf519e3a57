#pragma once

#include <cstdint>

#include "SineKernel.h"

// The EBU 5.1 line-up: 1000 Hz on channels 0 to 4 together, then each alone
// in the order 0, 4, 1, 3, 2 between silences, then together again, in a
// 12-second cycle; 80 Hz on channel 5 throughout. Writes only channels 0 to 5,
// and of those only the ones below channelCount. [any thread, reentrant]
void RenderEbuMultichannelIdent(FrameRate rate, TickTime start, float* const* buffers,
                                int32_t channelCount, int64_t count, ToneFill fill);
