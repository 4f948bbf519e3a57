#pragma once

#include "Base/Progress.h"
#include "Clip/ClipSession.h"
#include "Leader/LeaderPlan.h"

namespace barsandtone::leader {

// Writes the planned leader into the empty file open at `descriptor`, section
// after section: each frame's picture and sound from its section (made from
// the session's clip, or a clip of its own from the session's module), through
// the leader writer. `progress` hears of every frame. Raises MediaError when the
// file cannot be written, HostError when the module refuses a request, and
// Interrupted when the user interrupts. The file is complete only when this
// returns. [one thread]
void WriteLeader(const LeaderPlan& plan, clip::ClipSession& session, int descriptor,
                 const ProgressReport& progress = {});

}  // namespace barsandtone::leader
