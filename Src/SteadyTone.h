#pragma once

#include <cstdint>

#include "SineKernel.h"

// One tone on channels 0 to channelCount - 1: rendered once into channel 0 and
// copied, so every channel carries the same bits. A channelCount of 0 or less
// writes nothing. [any thread, reentrant]
void RenderSteadyTone(FrameRate rate, TickTime start, float frequency, float amplitude,
                      float* const* buffers, int32_t channelCount, int64_t count, ToneFill fill);
