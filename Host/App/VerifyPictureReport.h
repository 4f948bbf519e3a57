#pragma once

#include <string>

#include "Verify/PictureCheck.h"

namespace barsandtone::app {

// The picture's members of verify's JSON object, `video`, `timecode` and `sync`,
// as `"name": value` texts indented for a member of the top object.
std::string PictureVideoJson(const verify::PictureCheck& check);
std::string PictureTimecodeJson(const verify::PictureCheck& check);
// `sections`: each with kind, firstFrame, lastFrame, firstTimecode, lastTimecode.
std::string PictureSectionsJson(const verify::PictureCheck& check);
// `sync`: null when the file has no sync frame.
std::string PictureSyncJson(const verify::PictureCheck& check);

// The picture part of the text report: the stream, the pattern, the patch
// table, the faults and the timecode.
std::string PictureReportText(const verify::PictureCheck& check);

}  // namespace barsandtone::app
