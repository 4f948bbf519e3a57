#pragma once

#include <cstdint>

#include "SineKernel.h"

// The EBU stereo line-up: a tone at `frequency` on channels 0 and 1, channel 0
// silent for the last quarter second of every 3-second cycle. Writes only
// channels 0 and 1, and of those only the ones below channelCount.
// [any thread, reentrant]
void RenderEbuStereoIdent(FrameRate rate, TickTime start, float frequency, float* const* buffers,
                          int32_t channelCount, int64_t count, bool fillConstant);
