#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "Clip/ClipSource.h"
#include "Media/Picture422.h"

namespace barsandtone::leader {

struct LeaderPlan;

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
    clip::ClipSource& source;
};

// A kind of section, one row of the section table: a new kind is its class
// and its row.
struct SectionKind {
    std::string_view name;          // in the summary: "1500 frames of bars"
    std::string_view lengthOption;  // the command line's: "--bars-seconds"
    std::string_view what;          // in the help: "bars and tone"
    double defaultSeconds;
    std::unique_ptr<ISection> (*make)(const SectionInputs& inputs);
};

// The sections of a leader, in the order they are laid.
std::span<const SectionKind> SectionKinds();

}  // namespace barsandtone::leader
