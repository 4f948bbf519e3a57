// Finding a leader's sections from frames looked at one a second and halved
// down to the frame around each change.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Lineup/SectionFinder.h"

namespace {

using namespace barsandtone::lineup;

// What a frame shows: 'b' bars, 'k' black, 's' the slate, 't' another slate,
// 'm' a moving picture, 'f' a white flash.
FrameLook Look(char what, int64_t frame) {
    FrameLook look;
    look.bars = what == 'b';
    look.black = what == 'k';
    look.grid.assign(64, 0.0);
    if (what == 's') look.grid.assign(64, 0.4);
    if (what == 't') look.grid.assign(64, 0.7);
    if (what == 'f') look.grid.assign(64, 1.0);
    if (what == 'm') {
        for (std::size_t i = 0; i < 64; ++i)
            look.grid[i] = static_cast<double>((frame * 7 + i) % 50) / 50;
    }
    return look;
}

struct Span {
    char what;
    int64_t frames;
};

struct SectionsCase {
    const char* name;
    std::vector<Span> spans;
    std::optional<int64_t> sync;
    std::string expected;  // "kind first-last" separated by ", "
};

std::string Found(const std::vector<Span>& spans, std::optional<int64_t> sync, int* looks) {
    std::string frames;
    for (const Span& s : spans) frames.append(static_cast<std::size_t>(s.frames), s.what);
    const auto look = [&](int64_t f) -> std::optional<FrameLook> {
        ++*looks;
        if (f < 0 || f >= static_cast<int64_t>(frames.size())) return std::nullopt;
        return Look(frames[static_cast<std::size_t>(f)], f);
    };
    std::string text;
    for (const FoundSection& s :
         FindSections(static_cast<int64_t>(frames.size()), 25, look, sync)) {
        text += (text.empty() ? "" : ", ") + std::string(SectionKindName(s.kind)) + " " +
                std::to_string(s.firstFrame) + "-" + std::to_string(s.lastFrame);
    }
    return text;
}

TEST(FindSections, FindsEachChangeToTheFrame) {
    const SectionsCase cases[] = {
        {"bars and black", {{'b', 1500}, {'k', 750}}, {}, "bars 0-1499, black 1500-2249"},
        {"off the second", {{'b', 61}, {'k', 39}}, {}, "bars 0-60, black 61-99"},
        {"a short first section", {{'b', 10}, {'k', 90}}, {}, "bars 0-9, black 10-99"},
        {"slate then programme",
         {{'b', 50}, {'k', 30}, {'s', 60}, {'m', 70}},
         {},
         "bars 0-49, black 50-79, slate 80-139, programme 140-209"},
        {"two slates", {{'s', 60}, {'t', 60}}, {}, "slate 0-59, slate 60-119"},
        {"the countdown holds the sync frame",
         {{'b', 50}, {'m', 53}, {'k', 47}, {'m', 75}},
         90,
         "bars 0-49, countdown 50-102, black 103-149, programme 150-224"},
        {"a flash in black is its sync frame", {{'k', 50}, {'f', 1}, {'k', 49}}, 50, "black 0-99"},
        {"a flash without its burst is a section of its own",
         {{'k', 50}, {'f', 1}, {'k', 49}},
         {},
         "black 0-49, programme 50-50, black 51-99"},
    };
    for (const SectionsCase& c : cases) {
        int looks = 0;
        EXPECT_EQ(Found(c.spans, c.sync, &looks), c.expected) << c.name;
    }
}

TEST(FindSections, LooksAtOneFrameASecondAndAFewAroundEachChange) {
    int looks = 0;
    Found({{'b', 1512}, {'k', 738}}, {}, &looks);
    // 91 samples, then at most five halvings of the second around the change.
    EXPECT_LE(looks, 91 + 5);
}

}  // namespace
