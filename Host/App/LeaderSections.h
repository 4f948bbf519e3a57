#pragma once

#include <vector>

#include "App/LeaderOptions.h"
#include "Base/Timecode.h"
#include "Leader/LeaderPlan.h"

namespace barsandtone::app {

// The longest section, in seconds.
inline constexpr double kLongestSection = 3600.0;

// The sections the command line asks for, in order, each in whole frames at
// `rate`: --sections ("bars:60,black:30", lengths in seconds or frames "48f"),
// or else the default list with the lengths of --bars-seconds and
// --black-seconds. A length that is not a whole number of frames is rounded to
// nearest, and said so on stderr. Raises UsageError for an unknown kind, a
// malformed item or a length outside 0 to 3600 seconds.
std::vector<leader::SectionLength> SectionLengths(const LeaderOptions& options,
                                                  const VideoFrameRate& rate);

}  // namespace barsandtone::app
