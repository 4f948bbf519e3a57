#pragma once

#include "RenderOptions.h"

namespace barsandtone {

// `render`: creates the clip and writes its audio, one frame and its waveform
// into the output folder; prints where the files are. Raises UsageError or
// HostError; leaves no partial file behind.
void RunRender(const RenderOptions& options);

}  // namespace barsandtone
