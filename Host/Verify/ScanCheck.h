#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Media/VideoFrames.h"
#include "Verify/Fault.h"

namespace barsandtone::verify {

// How the stream says its pictures are scanned and shaped, held to what its
// raster plainly needs.
struct ScanReport {
    std::string scan;                       // "progressive", "interlaced" or "unknown"
    std::string fieldOrder;                 // FFmpeg's name, as the stream gives it
    std::optional<std::string> firstField;  // "top" or "bottom", for interlaced video
    std::optional<std::string> sampleAspect, displayAspect;  // "1:1", "16:9"
    std::vector<Fault> faults;  // scan: 1080-line video shown bottom field first
    std::vector<std::string> notes;
};

// 1080-line interlaced video is top field first in every standard that
// defines it, so bottom first is a fault; an SD raster with square pixels
// is a note, as a picture made for a computer screen would be.
ScanReport CheckScan(const media::VideoStreamInfo& stream);

}  // namespace barsandtone::verify
