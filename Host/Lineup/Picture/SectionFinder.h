#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "Lineup/Picture/PictureAnalysis.h"

namespace barsandtone::lineup {

enum class SectionKind { kBars, kBlack, kSlate, kCountdown, kProgramme };

// What one frame shows, as far as telling sections apart needs.
struct FrameLook {
    bool bars = false;
    bool black = false;
    std::vector<double> grid;  // mean luma of 8x8 blocks of the frame, 0 to 1
};

FrameLook LookAt(const CodePicture& picture);

struct FoundSection {
    SectionKind kind;
    int64_t firstFrame = 0, lastFrame = 0;
};

// The sections of `frameCount` frames, looking at one frame each `step` and
// then halving the span around each change to its frame. A steady picture
// that is neither bars nor black is a slate; a changing one is the
// countdown when the sync frame lies in it, else the programme. `look`
// answers empty past the last frame it can decode.
std::vector<FoundSection> FindSections(int64_t frameCount, int64_t step,
                                       const std::function<std::optional<FrameLook>(int64_t)>& look,
                                       std::optional<int64_t> syncFrame);

const char* SectionKindName(SectionKind kind);

}  // namespace barsandtone::lineup
