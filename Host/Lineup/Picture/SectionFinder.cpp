#include "Lineup/Picture/SectionFinder.h"

#include <algorithm>
#include <cmath>

namespace barsandtone::lineup {
namespace {

constexpr int kGrid = 8;
// A slate may have a small part changing, its clock or a running timecode:
// two frames show one picture when no more than a sixteenth of the grid's
// cells differ between them.
constexpr int kChangingCells = kGrid * kGrid / 16;

bool SamePicture(const FrameLook& a, const FrameLook& b) {
    if (a.grid.size() != b.grid.size()) return false;
    int changed = 0;
    for (std::size_t i = 0; i < a.grid.size(); ++i) {
        if (std::fabs(a.grid[i] - b.grid[i]) > 0.01) ++changed;
    }
    return changed <= kChangingCells;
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

// What a frame is by itself: a picture that is neither bars nor black is
// taken as moving until a frame it matches says otherwise.
Label LabelOf(const FrameLook& look) {
    return look.bars ? Label::kBars : look.black ? Label::kBlack : Label::kMoving;
}

}  // namespace

FrameLook LookAt(const CodePicture& picture) {
    FrameLook look;
    const double scale = std::ldexp(1.0, picture.bits - 8);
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
    for (int64_t f = 0; f < frameCount;) {
        std::optional<FrameLook> seen = look(f);
        if (!seen) break;
        samples.push_back({f, std::move(*seen)});
        if (f == frameCount - 1) break;
        f = std::min(f + step, frameCount - 1);
    }
    if (samples.empty()) return {};
    // A countdown's numerals a second apart differ in few cells, its hand
    // always at the same place: half a second before or after, the hand
    // has swept a broad part of the picture, while a slate's clock has
    // changed only its own cells.
    const auto steadyHalfASecond = [&](const Sample& s) {
        const int64_t half = std::max<int64_t>(1, step / 2);
        bool looked = false;
        for (const int64_t probe : {s.frame + half, s.frame - half}) {
            if (probe < 0 || probe >= frameCount) continue;
            const std::optional<FrameLook> f = look(probe);
            if (f && Other(*f) && SamePicture(s.look, *f)) return true;
            looked = looked || f;
        }
        return !looked;
    };
    for (std::size_t i = 0; i < samples.size(); ++i) {
        Sample& s = samples[i];
        s.label = LabelOf(s.look);
        if (s.label != Label::kMoving) continue;
        const auto steadyWith = [&](std::size_t j) {
            return Other(samples[j].look) && SamePicture(s.look, samples[j].look);
        };
        if (((i > 0 && steadyWith(i - 1)) || (i + 1 < samples.size() && steadyWith(i + 1))) &&
            steadyHalfASecond(s)) {
            s.label = Label::kSteady;
        }
    }
    // Whether a frame can belong to the section of `s`; a steady section is
    // held to its sample's picture, so that a slow change does not pass for a
    // steady picture.
    const auto fits = [](const Sample& s, const FrameLook& f) {
        switch (s.label) {
            case Label::kBars: return f.bars;
            case Label::kBlack: return f.black;
            case Label::kSteady: return Other(f) && SamePicture(f, s.look);
            case Label::kMoving: return Other(f);
        }
        return false;
    };
    // Whether a frame belongs with the section on the left of a change: a
    // moving picture ends where the steady picture on its right begins.
    const auto inLeft = [&](const Sample& left, const Sample& right, const FrameLook& f) {
        if (left.label == Label::kMoving && right.label == Label::kSteady)
            return Other(f) && !fits(right, f);
        return fits(left, f);
    };
    std::vector<std::pair<Label, int64_t>> starts = {{samples.front().label, 0}};
    std::size_t sectionFirst = 0;  // the sample the section now is held to
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const Sample& right = samples[i];
        if (right.label == samples[i - 1].label &&
            (right.label != Label::kSteady || SamePicture(samples[sectionFirst].look, right.look)))
            continue;
        // A section shorter than the step may lie between the two: where the
        // change found does not start the right one's section, another
        // starts there, and the search goes on from it.
        Sample left = samples[sectionFirst];
        left.frame = samples[i - 1].frame;
        int64_t hi = right.frame;
        while (true) {
            int64_t lo = left.frame;
            hi = right.frame;
            std::optional<FrameLook> first;  // frame hi's, before the right one's
            while (hi - lo > 1) {
                const int64_t mid = lo + (hi - lo) / 2;
                std::optional<FrameLook> f = look(mid);
                if (f && inLeft(left, right, *f)) {
                    lo = mid;
                } else {
                    hi = mid;
                    first = std::move(f);
                }
            }
            if (!first || fits(right, *first)) break;
            left = {hi, *first, LabelOf(*first)};
            starts.emplace_back(left.label, hi);
        }
        starts.emplace_back(right.label, hi);
        sectionFirst = i;
    }
    const int64_t last = samples.back().frame;
    // A picture seen in one frame looked at, or none, could not be held to
    // another: it is steady when its first and last frames match.
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const int64_t first = starts[i].second;
        const int64_t end = i + 1 < starts.size() ? starts[i + 1].second - 1 : last;
        if (starts[i].first != Label::kMoving || end == first || end - first >= 2 * step) continue;
        const std::optional<FrameLook> a = look(first), b = look(end);
        if (a && b && Other(*a) && Other(*b) && SamePicture(*a, *b))
            starts[i].first = Label::kSteady;
    }
    std::vector<FoundSection> sections;
    bool flashSkipped = false;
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
            flashSkipped = true;
            continue;
        }
        // Two slates side by side are two pictures, unless a flash parted them.
        if (!sections.empty() && sections.back().kind == kind &&
            (kind != SectionKind::kSlate || flashSkipped)) {
            sections.back().lastFrame = end;
        } else {
            sections.push_back({kind, first, end});
        }
        flashSkipped = false;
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
