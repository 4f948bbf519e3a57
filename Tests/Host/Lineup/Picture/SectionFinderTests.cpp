// Finding a leader's sections from frames looked at one a second and halved
// down to the frame around each change.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Lineup/Picture/SectionFinder.h"

namespace {

using namespace barsandtone;
using namespace barsandtone::lineup;

// The cells of a countdown's numeral, and of its hand's sweep in the order
// it fills them over a second, as our leader's countdown draws them on the
// 8x8 grid.
constexpr std::size_t kNumeral[] = {27, 28, 35, 36};
constexpr std::size_t kSweep[] = {4, 12, 13, 20, 21, 29, 37, 44, 45, 52, 53, 60};

// What a frame shows: 'b' bars, 'k' black, 's' the slate, 't' another slate,
// 'c' a third slate with a clock ticking each second in one cell, 'r' the
// slate with a running timecode in two cells, 'd' a countdown (numerals a second
// apart, a hand sweeping each second), 'g' a picture whose cells turn white
// one a second, 'm' a moving picture, 'f' a white flash.
FrameLook Look(char what, int64_t frame) {
    FrameLook look;
    look.bars = what == 'b';
    look.black = what == 'k';
    look.grid.assign(64, 0.0);
    if (what == 's') look.grid.assign(64, 0.4);
    if (what == 't') look.grid.assign(64, 0.7);
    if (what == 'f') look.grid.assign(64, 1.0);
    if (what == 'c') {
        look.grid.assign(64, 0.55);
        look.grid[61] = 0.55 + 0.05 * static_cast<double>(frame / 25 % 4);
    }
    if (what == 'r') look.grid.assign(64, 0.4);
    if (what == 'g') {
        for (int64_t cell = 0; cell < frame / 25 && cell < 64; ++cell) look.grid[cell] = 0.9;
    }
    if (what == 'r') {
        look.grid[60] = 0.4 + 0.05 * static_cast<double>(frame / 10 % 3);
        look.grid[61] = 0.4 + 0.05 * static_cast<double>(frame % 3);
    }
    if (what == 'd') {
        look.grid.assign(64, 0.2);
        for (const std::size_t cell : kNumeral)
            look.grid[cell] = 0.3 + 0.1 * static_cast<double>(frame / 25 % 5);
        const auto filled = static_cast<std::size_t>(frame % 25 * 12 / 25 + 1);
        for (std::size_t i = 0; i < filled; ++i) look.grid[kSweep[i]] = 0.6;
    }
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
        // A slate's clock changes a cell a second; a countdown's numerals a
        // second apart change as few, but its hand half a second on many.
        {"a slate with a ticking clock before the countdown",
         {{'b', 50}, {'k', 25}, {'c', 125}, {'k', 25}, {'d', 150}, {'f', 1}, {'k', 49}},
         375,
         "bars 0-49, black 50-74, slate 75-199, black 200-224, countdown 225-375, black "
         "376-424"},
        {"a slate with a running timecode",
         {{'r', 100}, {'m', 50}},
         {},
         "slate 0-99, programme 100-149"},
        {"a countdown without its sync frame is not a slate",
         {{'k', 25}, {'d', 100}, {'k', 25}},
         {},
         "black 0-24, programme 25-124, black 125-149"},
        {"a cut from a ticking slate to another",
         {{'c', 60}, {'t', 60}},
         {},
         "slate 0-59, slate 60-119"},
        {"a cut from a slate to a ticking one",
         {{'s', 60}, {'c', 60}},
         {},
         "slate 0-59, slate 60-119"},
        // Each second like the one before, but not like five seconds before.
        {"a slow change is not one slate", {{'g', 250}}, {}, "slate 0-124, slate 125-249"},
        {"a flash in a slate is its sync frame",
         {{'s', 50}, {'f', 1}, {'s', 49}},
         50,
         "slate 0-99"},
        // Shorter than the second between two frames looked at.
        {"black shorter than a second",
         {{'b', 40}, {'k', 10}, {'m', 75}},
         {},
         "bars 0-39, black 40-49, programme 50-124"},
        {"bars and black shorter than a second",
         {{'s', 40}, {'b', 5}, {'k', 12}, {'m', 43}},
         {},
         "slate 0-39, bars 40-44, black 45-56, programme 57-99"},
        {"a slate shorter than a second",
         {{'b', 40}, {'s', 10}, {'k', 50}},
         {},
         "bars 0-39, slate 40-49, black 50-99"},
        {"a second of black between two slates",
         {{'s', 60}, {'k', 25}, {'t', 65}},
         {},
         "slate 0-59, black 60-84, slate 85-149"},
        {"a second of black between a slate and its countdown",
         {{'c', 60}, {'k', 25}, {'d', 65}, {'f', 1}, {'k', 49}},
         150,
         "slate 0-59, black 60-84, countdown 85-150, black 151-199"},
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
