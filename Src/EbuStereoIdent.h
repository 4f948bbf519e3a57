#pragma once

#include <cstdint>

#include "SineKernel.h"

// The EBU stereo line-up: a tone of 1000 Hz or 400 Hz on channels 0 and 1,
// channel 0 silent for the last quarter second of every 3-second cycle. Writes
// only channels 0 and 1, and of those only the ones below channelCount.
// [any thread, reentrant]
void RenderEbuStereo1000Ident(FrameRate rate, TickTime start, float* const* buffers,
                              int32_t channelCount, int64_t count, ToneFill fill);
void RenderEbuStereo400Ident(FrameRate rate, TickTime start, float* const* buffers,
                             int32_t channelCount, int64_t count, ToneFill fill);
