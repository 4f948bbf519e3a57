#pragma once

#include <optional>
#include <string>

#include "Base/Timecode.h"
#include "Verify/PictureCheck.h"

namespace barsandtone::verify {

// The timecode of the stream's first frame, where it carries one at a rate
// that timecode counts.
std::optional<Timecode> FirstFrameTimecode(const media::VideoStreamInfo& stream,
                                           const lineup::TimecodeReport& report);

// Where the programme starts among `check.sections`: the first frame of the
// programme, else the frame after the last countdown or black.
void FindProgrammeStart(PictureCheck& check);

// Two counts of the frames to the programme start that need not agree with
// the picture's: the 2-pop's (the sync frame 2 s of timecode before it), and
// the one `programmeStart` gives.
void CheckProgrammeStart(PictureCheck& check, const std::optional<std::string>& programmeStart);

}  // namespace barsandtone::verify
