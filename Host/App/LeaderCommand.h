#pragma once

#include "App/LeaderOptions.h"

namespace barsandtone::app {

// `leader`: writes one video file of bars and tone followed by black and
// silence, every picture and sample asked of the module frame by frame, with
// timecode, in the container the file's extension names; answers the exit
// status. Raises UsageError before anything is written when the file cannot be
// made as asked, HostError when the module or the file fails; leaves no
// partial file behind.
int RunLeader(const LeaderOptions& options);

}  // namespace barsandtone::app
