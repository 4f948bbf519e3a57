#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "Base/Timecode.h"
#include "Media/LeaderWriter.h"
#include "Media/YCbCrEncoding.h"

namespace barsandtone::leader {

struct SectionKind;

// One section of a leader as the plan lays it on the timecode line.
struct PlannedSection {
    const SectionKind* kind;
    int64_t frames;       // none: the leader leaves it out
    int64_t firstFrame;   // counted from the leader's first frame
    Timecode first;       // of its first frame
    Timecode last;        // of its last frame (its first when it has none)
    int64_t firstSample;  // the audio samples before it
    int64_t samples;      // its span of audio: the samples of its frames
};

// Everything a leader is made of, settled before anything is written.
struct LeaderPlan {
    media::LeaderStreams streams;
    VideoFrameRate rate;
    Timecode start;        // of the first frame
    uint32_t pixelFormat;  // what the leader asks the module for
    media::YCbCrMatrix matrix;
    std::vector<PlannedSection> sections;  // in order

    int64_t TotalFrames() const;
    // The timecode of the frame after the last: where the programme starts.
    Timecode End() const { return start + TotalFrames(); }
};

// How long a section of the leader is, before it is laid out.
struct SectionLength {
    const SectionKind* kind;
    int64_t frames;
};

// The raster's colour: the two SD rasters (720x486, 720x576) keep the
// module's SD bars and BT.601; every other raster gets the HD bars (with the
// luma ramp) re-coded to BT.709.
struct RasterColour {
    media::ColourStandard colour;
    media::YCbCrMatrix matrix;
    uint32_t pixelFormat;  // the module's format with those bars
};
RasterColour ColourOfRaster(int32_t width, int32_t height);

// Lays the sections one after the other from `start`, each frame's audio the
// samples SamplesBeforeFrame gives it. Raises UsageError when the leader would
// be shorter than one frame.
LeaderPlan PlanLeader(const media::LeaderStreams& streams, const Timecode& start,
                      uint32_t pixelFormat, media::YCbCrMatrix matrix,
                      std::span<const SectionLength> lengths);

}  // namespace barsandtone::leader
