#pragma once

#include <string>

#include "Leader/LeaderPlan.h"

namespace barsandtone::app {

// The plan's timeline, one line a section (its kind, first and last
// timecode, frames and samples, and what was rounded or stretched), then the
// countdown's sync frame and the programme start; what `leader --plan` prints
// and the summary after writing repeats:
//   bars       00:58:30:00  00:59:29:24   1500 frames   2880000 samples
std::string TimelineText(const leader::LeaderPlan& plan);

}  // namespace barsandtone::app
