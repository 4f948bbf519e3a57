#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "Base/Timecode.h"
#include "Leader/SoundGroups.h"
#include "Media/LeaderWriter.h"
#include "Media/SlatePicture.h"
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
    // The frames asked for (seconds × rate, or frames): differs from `frames`
    // when the length was rounded to whole frames or stretched.
    double askedFrames;
    bool stretched;  // to meet --programme-start from --timecode
};

// What a slate shows besides its clock.
struct SlateText {
    std::vector<media::SlateField> fields;  // the user's, in the order given
    bool technical = true;                  // the fields the leader knows, below them
    std::optional<Timecode> programmeDuration;
};

// Everything a leader is made of, settled before anything is written.
struct LeaderPlan {
    media::LeaderStreams streams;
    VideoFrameRate rate;
    Timecode start;        // of the first frame
    uint32_t pixelFormat;  // what the leader asks the module for
    YCbCrMatrix matrix;
    std::vector<PlannedSection> sections;  // in order
    // The countdown's sync frame (the flash and the pop), counted from the
    // leader's first frame: 2 nominal seconds before the programme start.
    std::optional<int64_t> syncFrame;
    SlateText slate;
    // The sound's groups in the file's order, their channels streams.channelCount.
    std::vector<SoundGroup> groups;

    int64_t TotalFrames() const;
    // Whole nominal seconds (timecode seconds: 30 frames at 29.97) from the
    // start of `frame` to the programme start, rounded up: what a countdown
    // or the slate's clock shows.
    int64_t SecondsToProgramme(int64_t frame) const;
    // The timecode of the frame after the last: where the programme starts.
    Timecode End() const { return start + TotalFrames(); }
};

// How long a section of the leader is, before it is laid out.
struct SectionLength {
    const SectionKind* kind;
    int64_t frames;
    double askedFrames;  // before rounding to whole frames
};

// Where the leader lies on the timecode line: given its first frame alone,
// it runs from there; given the programme start alone, it ends there; given
// both, its last section (black) stretches or shrinks so that it ends there.
// At least one is given, both in one timecode format.
struct LeaderAnchor {
    std::optional<Timecode> start;           // of the leader's first frame
    std::optional<Timecode> programmeStart;  // of the frame after its last
};

// Lays the sections one after the other, anchored as `anchor` says, each
// frame's audio the samples SamplesBeforeFrame gives it. Raises UsageError
// when the leader would be shorter than one frame or longer than a day of
// timecode, when the sections cannot fit between the two anchors, and when a
// countdown is followed by anything but black or does not hold its sync frame.
LeaderPlan PlanLeader(const media::LeaderStreams& streams, const LeaderAnchor& anchor,
                      uint32_t pixelFormat, YCbCrMatrix matrix,
                      std::span<const SectionLength> lengths);

}  // namespace barsandtone::leader
