/*
 * Splits a run of frames into sections from a sparse look at its pictures. LookAt reduces a
 * picture to a coarse luma grid and two flags. FindSections labels sampled frames from these,
 * comparing a frame that is neither bars nor black with its neighbours, then halves the span
 * between differing samples down to the frame of the change. The labelled starts become sections
 * last, where the sync frame tells a countdown from a programme.
 */
#include "Lineup/SectionFinder.h"

#include <algorithm>
#include <cmath>

namespace barsandtone::lineup {
namespace {

constexpr int kGrid = 8;

// A single cell off by more than 0.01 of the span from black to white makes two different
// pictures.
bool SamePicture(const FrameLook& a, const FrameLook& b) {
    if (a.grid.size() != b.grid.size()) return false;
    for (std::size_t i = 0; i < a.grid.size(); ++i) {
        if (std::fabs(a.grid[i] - b.grid[i]) > 0.01) return false;
    }
    return true;
}

enum class Label { kBars, kBlack, kSteady, kMoving };

struct Sample {
    int64_t frame;
    FrameLook look;
    Label label = Label::kMoving;
};

bool Other(const FrameLook& look) {
    return !look.bars && !look.black;
}

}  // namespace

FrameLook LookAt(const CodePicture& picture) {
    FrameLook look;
    const double scale = std::ldexp(1.0, picture.bits - 8);
    // Video-range codes scaled to the depth: 64 and 940 at 10 bits, where the 2 % allowed for
    // black lets codes 47 to 81 pass.
    const double black = 16.0 * scale, white = 235.0 * scale;
    std::vector<int> column(static_cast<std::size_t>(picture.width));
    for (int x = 0; x < picture.width; ++x) column[x] = x * kGrid / picture.width;
    std::vector<double> sums(kGrid * kGrid, 0.0);
    std::vector<int64_t> counts(kGrid * kGrid, 0);
    uint16_t low = 0xFFFF, high = 0;
    for (int y = 0; y < picture.height; ++y) {
        const int base = y * kGrid / picture.height * kGrid;
        const uint16_t* row = picture.y.data() + static_cast<std::size_t>(y) * picture.width;
        int64_t cell[kGrid] = {};
        for (int x = 0; x < picture.width; ++x) {
            cell[column[x]] += row[x];
            low = std::min(low, row[x]);
            high = std::max(high, row[x]);
        }
        for (int g = 0; g < kGrid; ++g) sums[base + g] += static_cast<double>(cell[g]);
        for (int x = 0; x < picture.width; ++x) ++counts[base + column[x]];
    }
    look.grid.resize(sums.size());
    for (std::size_t i = 0; i < sums.size(); ++i) {
        // A picture under 8 pixels wide or high leaves some cells without a pixel, and these get
        // 0. Nothing is clamped, so a mean below black is negative.
        look.grid[i] =
            counts[i] ? (sums[i] / static_cast<double>(counts[i]) - black) / (white - black) : 0.0;
    }
    // Black: every pixel within 2 % of black (coding noise, no picture);
    // only a frame that is not black is looked at for bars.
    look.black = high - black <= 0.02 * (white - black) && black - low <= 0.02 * (white - black);
    look.bars = !look.black && RecognisePattern(picture) != nullptr;
    return look;
}

std::vector<FoundSection> FindSections(int64_t frameCount, int64_t step,
                                       const std::function<std::optional<FrameLook>(int64_t)>& look,
                                       std::optional<int64_t> syncFrame) {
    std::vector<Sample> samples;
    // The last frame is sampled even off the step: 250 frames with a step of 100 give 0, 100, 200
    // and 249. The step must be above 0, or f would never advance.
    for (int64_t f = 0; f < frameCount;) {
        std::optional<FrameLook> seen = look(f);
        if (!seen) break;
        samples.push_back({f, std::move(*seen)});
        if (f == frameCount - 1) break;
        f = std::min(f + step, frameCount - 1);
    }
    if (samples.empty()) return {};
    for (std::size_t i = 0; i < samples.size(); ++i) {
        Sample& s = samples[i];
        if (s.look.bars) {
            s.label = Label::kBars;
        } else if (s.look.black) {
            s.label = Label::kBlack;
        } else {
            const auto steadyWith = [&](std::size_t j) {
                return Other(samples[j].look) && SamePicture(s.look, samples[j].look);
            };
            s.label = (i > 0 && steadyWith(i - 1)) || (i + 1 < samples.size() && steadyWith(i + 1))
                          ? Label::kSteady
                          : Label::kMoving;
        }
    }
    const auto sameSegment = [](const Sample& a, const Sample& b) {
        if (a.label != b.label) return false;
        return a.label != Label::kSteady || SamePicture(a.look, b.look);
    };
    // Whether a frame belongs with the section on the left of a change.
    const auto inLeft = [&](const Sample& left, const Sample& right, const FrameLook& f) {
        switch (left.label) {
            case Label::kBars: return f.bars;
            case Label::kBlack: return f.black;
            case Label::kSteady: return Other(f) && SamePicture(f, left.look);
            case Label::kMoving:
                // Before a steady picture, a frame that already matches it belongs to the right;
                // testing Other alone would push the change on to the right sample.
                return Other(f) && (right.label != Label::kSteady || !SamePicture(f, right.look));
        }
        return false;
    };
    std::vector<std::pair<Label, int64_t>> starts = {{samples.front().label, 0}};
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const Sample &left = samples[i - 1], &right = samples[i];
        if (sameSegment(left, right)) continue;
        // lo stays in the left section and hi past it until they are adjacent, when hi starts the
        // right one. Samples 100 and 125 with a change at 110 try 112, 106, 109 and 110. A frame
        // that look cannot give counts as right.
        int64_t lo = left.frame, hi = right.frame;
        while (hi - lo > 1) {
            const int64_t mid = lo + (hi - lo) / 2;
            const std::optional<FrameLook> f = look(mid);
            if (f && inLeft(left, right, *f)) {
                lo = mid;
            } else {
                hi = mid;
            }
        }
        starts.emplace_back(right.label, hi);
    }
    const int64_t last = samples.back().frame;
    std::vector<FoundSection> sections;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const int64_t first = starts[i].second;
        const int64_t end = i + 1 < starts.size() ? starts[i + 1].second - 1 : last;
        SectionKind kind = SectionKind::kProgramme;
        switch (starts[i].first) {
            case Label::kBars: kind = SectionKind::kBars; break;
            case Label::kBlack: kind = SectionKind::kBlack; break;
            case Label::kSteady: kind = SectionKind::kSlate; break;
            case Label::kMoving:
                kind = syncFrame && *syncFrame >= first && *syncFrame <= end
                           ? SectionKind::kCountdown
                           : SectionKind::kProgramme;
                break;
        }
        // A flash alone in black or a slate is the sync frame of its section.
        if (syncFrame && first == *syncFrame && end == *syncFrame && !sections.empty() &&
            i + 1 < starts.size() && starts[i + 1].first == starts[i - 1].first) {
            // With a section already stored, i is at least 1, so starts[i - 1] exists.
            continue;
        }
        // Other than slates, neighbours of one kind meet only after a skipped flash: black 0 to
        // 99, a flash at 100 and black 101 to 200 become one section, 0 to 200.
        if (!sections.empty() && sections.back().kind == kind && kind != SectionKind::kSlate) {
            sections.back().lastFrame = end;
        } else {
            sections.push_back({kind, first, end});
        }
    }
    return sections;
}

const char* SectionKindName(SectionKind kind) {
    switch (kind) {
        case SectionKind::kBars: return "bars";
        case SectionKind::kBlack: return "black";
        case SectionKind::kSlate: return "slate";
        case SectionKind::kCountdown: return "countdown";
        case SectionKind::kProgramme: return "programme";
    }
    return "programme";
}

}  // namespace barsandtone::lineup
