#pragma once

#include "App/RenderOptions.h"

namespace barsandtone::app {

// `render`: creates the clip and writes its audio, one frame and its waveform
// into the output folder; prints where the files are and answers the exit
// status. Raises UsageError or HostError; leaves no partial file behind.
int RunRender(const RenderOptions& options);

}  // namespace barsandtone::app
