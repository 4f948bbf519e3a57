#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "Clip/ClipSession.h"
#include "Clip/ClipSettings.h"
#include "Clip/ClipSource.h"
#include "HostKit/Importer.h"
#include "Media/Picture422.h"

namespace barsandtone::leader {

struct LeaderPlan;
struct PlannedSection;

// What the frames of one section show and sound, frame after frame. [one thread]
class ISection {
  public:
    virtual ~ISection() = default;

    // The picture of the section's next frame. `repeats` is set when it is the
    // picture of the frame before, pixel for pixel, so that the writer need
    // not take it again: this is the one place a repeat is found.
    virtual const media::Picture422& NextPicture(bool& repeats) = 0;
    // The sound of `count` samples from leader sample `start`: interleaved
    // 24-bit codes in the file's channel order. Valid until the next call.
    virtual std::span<const int32_t> Sound(int64_t start, uint32_t count) = 0;
};

// What a section is made from.
struct SectionInputs {
    const LeaderPlan& plan;
    const PlannedSection& section;
    // Each group's clip (for plan.groups[g]): its source, and its module and
    // settings for a section that asks the module for a clip of its own (the
    // countdown's pop). The first group's clip draws the pictures.
    std::span<clip::ClipSession* const> clips;
};

// A kind of section, one row of the section table: a new kind is its class
// and its row.
struct SectionKind {
    std::string_view name;  // in the summary: "1500 frames of bars"; in --sections
    // The shorthand for its length in the default list ("--bars-seconds");
    // empty: the kind is not in the default list.
    std::string_view lengthOption;
    std::string_view what;  // in the help: "bars and tone"
    double defaultSeconds;  // in the default list
    // Black and silence only: it may follow the countdown, and the last
    // section stretches to meet --programme-start when it is black.
    bool black;
    // Counts down to the programme start, with the sync frame 2 s before it.
    bool countsDown;
    std::unique_ptr<ISection> (*make)(const SectionInputs& inputs);
};

// The kinds of section, those of the default list first, in its order.
std::span<const SectionKind> SectionKinds();

// The kind of this name, or null.
const SectionKind* SectionKindNamed(std::string_view name);

}  // namespace barsandtone::leader
