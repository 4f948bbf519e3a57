#pragma once

#include <span>

#include "Base/Progress.h"
#include "Clip/ClipSession.h"
#include "Leader/LeaderPlan.h"

namespace barsandtone::leader {

// Writes the planned leader into the empty file open at `descriptor`, section
// after section: each frame's picture and sound from its section (made from
// the clips, one a group of the plan's sound, the first drawing the pictures,
// or a clip of its own from a clip's module), through
// the leader writer. `progress` hears of every frame. Raises MediaError when the
// file cannot be written, HostError when the module refuses a request, and
// Interrupted when the user interrupts. The file is complete only when this
// returns. [one thread]
void WriteLeader(const LeaderPlan& plan, std::span<clip::ClipSession* const> clips, int descriptor,
                 const ProgressReport& progress = {});

}  // namespace barsandtone::leader
