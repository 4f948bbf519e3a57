#pragma once

#include <optional>
#include <string>

#include "Lineup/Picture/PictureAnalysis.h"

namespace barsandtone::verify {

// A fault of the file as the report gives it: the bars' kinds, "sync" (the
// sound of the sync frame off its picture) and "timecode" (the programme not
// where the timecode or the sync frame says).
struct Fault {
    std::string kind;
    std::string detail;           // one sentence for a person
    std::optional<double> value;  // the figure the kind names, where it has one
    // Where it lies, for a fault at a time: seconds from the first sample,
    // and the file's timecode there when it carries one.
    std::optional<double> atSeconds;
    std::optional<std::string> atTimecode;
};

inline Fault FaultOf(const lineup::PictureFault& fault) {
    return {lineup::PictureFaultKindName(fault.kind), fault.detail, fault.value, {}, {}};
}

}  // namespace barsandtone::verify
