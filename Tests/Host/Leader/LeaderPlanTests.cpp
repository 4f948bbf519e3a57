// The leader's plan: sections anchored to the programme start or the first
// frame's timecode, each frame's span of samples, the countdown's sync frame
// and the refusals. The expected timecodes and counts are worked by hand.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/HostErrors.h"
#include "Leader/LeaderPlan.h"
#include "Leader/Section.h"

namespace {

using namespace barsandtone;

// The reference is to the entry the name lookup returns, not a copy, so Length can keep its
// address. An unknown name is reported with the name itself.
const leader::SectionKind& Kind(const char* name) {
    const leader::SectionKind* kind = leader::SectionKindNamed(name);
    EXPECT_NE(kind, nullptr) << name;
    return *kind;
}

// Stores a pointer to the kind, so the kind has to outlive the length. The frame count goes in
// twice, as an integer and as a double of the same value.
leader::SectionLength Length(const char* kind, int64_t frames) {
    return {&Kind(kind), frames, static_cast<double>(frames)};
}

// The expected sample counts rest on the 48000 Hz set here: a frame at 25 fps holds 48000 / 25 =
// 1920 samples, one at 29.97 holds 1601.6.
media::LeaderStreams Streams() {
    media::LeaderStreams streams;
    streams.width = 16;
    streams.height = 16;
    streams.sampleRate = 48000;
    streams.channelCount = 2;
    return streams;
}

// With nonDrop left at false, "29.97" counts drop-frame, which the expected timecodes with a
// semicolon rely on.
TimecodeFormat Format(const char* rate, bool nonDrop = false) {
    return TimecodeFormatFor(VideoFrameRateNamed(rate), nonDrop);
}

// An anchor passed as nullopt stays unset, so each test chooses whether the start, the programme
// start or both hold the leader in place. Both texts are parsed in the one format that also sets
// the frame rate.
leader::LeaderPlan Plan(const TimecodeFormat& format, std::optional<std::string> start,
                        std::optional<std::string> programme,
                        const std::vector<leader::SectionLength>& lengths) {
    leader::LeaderAnchor anchor;
    if (start) anchor.start = Timecode::Parse(*start, format);
    if (programme) anchor.programmeStart = Timecode::Parse(*programme, format);
    return leader::PlanLeader(Streams(), anchor, 0, YCbCrMatrix::kBt709, lengths);
}

// The last timecode belongs to the section's final frame, so it lies one frame before the next
// section or the plan's End(). firstFrame and firstSample count from 0 at the start of the leader.
struct Expected {
    const char* first;
    const char* last;
    int64_t frames, firstFrame, firstSample, samples;
};

void ExpectSections(const leader::LeaderPlan& plan, const std::vector<Expected>& expected) {
    // Stops this helper before the loop can index past the shorter list; the calling test still
    // goes on.
    ASSERT_EQ(plan.sections.size(), expected.size());
    for (std::size_t s = 0; s < expected.size(); ++s) {
        SCOPED_TRACE("section " + std::to_string(s));
        const leader::PlannedSection& section = plan.sections[s];
        EXPECT_EQ(section.first.Text(), expected[s].first);
        EXPECT_EQ(section.last.Text(), expected[s].last);
        EXPECT_EQ(section.frames, expected[s].frames);
        EXPECT_EQ(section.firstFrame, expected[s].firstFrame);
        EXPECT_EQ(section.firstSample, expected[s].firstSample);
        EXPECT_EQ(section.samples, expected[s].samples);
    }
}

// 1798 + 899 frames back from 01:00:00;00: minute 59 skips ;00 and ;01, so
// the 2697 frames start at 00:58:30;01. 1798 frames hold 1798 × 1601.6 =
// 2879676.8 samples, rounded to 2879677.
TEST(LeaderPlan, EndsOnTheProgrammeStartCountingDropFrame) {
    const leader::LeaderPlan plan = Plan(Format("29.97"), std::nullopt, "01:00:00;00",
                                         {Length("bars", 1798), Length("black", 899)});
    EXPECT_EQ(plan.start.Text(), "00:58:30;01");
    EXPECT_EQ(plan.End().Text(), "01:00:00;00");
    EXPECT_EQ(plan.TotalFrames(), 2697);
    // The black starts on the very sample where the bars end. All 2697 frames hold 4319515.2
    // samples, rounded to 4319515, and 4319515 - 2879677 leaves 1439838 for the black.
    ExpectSections(plan, {{"00:58:30;01", "00:59:30;00", 1798, 0, 0, 2879677},
                          {"00:59:30;01", "00:59:59;29", 899, 1798, 2879677, 1439838}});
    // Without a countdown section there is no sync frame.
    EXPECT_FALSE(plan.syncFrame);
}

// Given alone, --timecode starts the leader; across midnight the timecode wraps.
TEST(LeaderPlan, StartsOnTheTimecodeGivenAloneAndWrapsAtMidnight) {
    const leader::LeaderPlan plan =
        Plan(Format("25"), "23:59:59:00", std::nullopt, {Length("bars", 50)});
    EXPECT_EQ(plan.End().Text(), "00:00:01:00");
    // 50 frames × 1920 samples make 96000. The last frame is 00:00:00:24, one before the End() of
    // 00:00:01:00.
    ExpectSections(plan, {{"23:59:59:00", "00:00:00:24", 50, 0, 0, 96000}});
    // Anchored on a programme start just after midnight, the leader begins the day before.
    EXPECT_EQ(Plan(Format("25"), std::nullopt, "00:00:01:00", {Length("bars", 50)}).start.Text(),
              "23:59:59:00");
}

// Given both, the last section (black) meets the programme start; a section
// of none is left out but keeps its place.
TEST(LeaderPlan, StretchesOrShrinksTheLastBlackBetweenTheTwoAnchors) {
    struct Case {
        int64_t asked, black;
        bool stretched;
    };
    // The anchors lie 4 s apart, 100 frames at 25 fps, and the bars take 25, so the last black
    // gets 75 whatever was asked. The stretched flag also marks a black that was cut, from 500 to
    // 75; it stays false only where the length asked for already fits.
    for (const Case& c : {Case{10, 75, true}, Case{500, 75, true}, Case{75, 75, false}}) {
        SCOPED_TRACE(c.asked);
        const leader::LeaderPlan plan =
            Plan(Format("25"), "00:59:56:00", "01:00:00:00",
                 {Length("bars", 25), Length("black", 0), Length("black", c.asked)});
        EXPECT_EQ(plan.sections.back().frames, c.black);
        EXPECT_EQ(plan.sections.back().stretched, c.stretched);
        EXPECT_EQ(plan.sections[1].frames, 0);
        EXPECT_EQ(plan.End().Text(), "01:00:00:00");
    }
    // The sections before the black exactly fill the span: the black has none.
    const leader::LeaderPlan full = Plan(Format("25"), "00:59:56:00", "01:00:00:00",
                                         {Length("bars", 100), Length("black", 30)});
    EXPECT_EQ(full.sections.back().frames, 0);
    EXPECT_EQ(full.TotalFrames(), 100);
}

// The sync frame is 2 nominal seconds before the programme start: 48 frames
// at 23.976 and 24, 50 at 25, 60 at 29.97 and 30, 100 at 50, 120 at 59.94 and 60.
TEST(LeaderPlan, PutsTheSyncFrameTwoNominalSecondsBeforeTheProgrammeStart) {
    struct Case {
        const char* rate;
        int64_t before;
    };
    constexpr Case kCases[] = {{"23.976", 48}, {"24", 48},  {"25", 50},     {"29.97", 60},
                               {"30", 60},     {"50", 100}, {"59.94", 120}, {"60", 120}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.rate);
        // The leader holds 30 + 400 = 430 frames and ends on the programme start, so the sync
        // frame's index from the leader's start is 430 less the frames before the programme: 380
        // at 25 fps.
        const leader::LeaderPlan plan = Plan(Format(c.rate), std::nullopt, "01:00:00:00",
                                             {Length("bars", 30), Length("countdown", 400)});
        ASSERT_TRUE(plan.syncFrame);
        EXPECT_EQ(*plan.syncFrame, 430 - c.before);
        EXPECT_EQ(plan.SecondsToProgramme(*plan.syncFrame), 2);
        // Seconds round up to the next whole one. At 25 fps, frame 379 has 51 frames to go and
        // gives 3, frame 381 has 49 and gives 2, and the last frame, 429, has 1 and gives 1.
        EXPECT_EQ(plan.SecondsToProgramme(*plan.syncFrame - 1), 3);
        EXPECT_EQ(plan.SecondsToProgramme(*plan.syncFrame + 1), 2);
        EXPECT_EQ(plan.SecondsToProgramme(429), 1);
    }
    // Black after the countdown, shorter than 2 s: the sync frame stays 2 s before the programme.
    const leader::LeaderPlan followed =
        Plan(Format("25"), std::nullopt, "01:00:00:00",
             {Length("countdown", 250), Length("black", 20), Length("black", 5)});
    // 250 + 20 + 5 = 275 frames, less 50, gives 225, which still falls inside the countdown's
    // frames 0 to 249.
    EXPECT_EQ(*followed.syncFrame, 225);
    EXPECT_EQ((followed.start + *followed.syncFrame).Text(), "00:59:58:00");
}

// messagePart needs to be only a part of the refusal's text; what names the case in a failure's
// trace.
struct Refused {
    const char* what;
    std::optional<std::string> start, programme;
    std::vector<leader::SectionLength> lengths;
    const char* messagePart;
};

TEST(LeaderPlan, RefusesLeadersThatCannotBeLaid) {
    // Several cases sit right at a limit at 25 fps. 2160000 frames are exactly 24 hours and are
    // already refused; 26 bars miss a 25-frame span by one; a countdown of 49 is one short of the
    // 50 it needs. With 50 frames of black after it, the sync frame would be frame 250, the first
    // one past the countdown.
    const Refused kCases[] = {
        {"no frames",
         std::nullopt,
         "01:00:00:00",
         {Length("bars", 0), Length("black", 0)},
         "shorter than one frame"},
        {"longer than a day",
         std::nullopt,
         "01:00:00:00",
         {Length("bars", 2160000)},
         "longer than a day"},
        {"does not fit",
         "00:59:59:00",
         "01:00:00:00",
         {Length("bars", 26), Length("black", 1)},
         "cannot fit from --timecode 00:59:59:00 to --programme-start 01:00:00:00 (25 frames)"},
        {"last not black",
         "00:59:59:00",
         "01:00:00:00",
         {Length("black", 1), Length("bars", 1)},
         "must be black; the last is bars"},
        {"countdown not last",
         std::nullopt,
         "01:00:00:00",
         {Length("countdown", 250), Length("bars", 25)},
         "only black may follow it; bars does"},
        {"countdown too short",
         std::nullopt,
         "01:00:00:00",
         {Length("bars", 25), Length("countdown", 49)},
         "must hold its sync frame, 2 s (50 frames at 25 fps)"},
        {"black after it too long",
         std::nullopt,
         "01:00:00:00",
         {Length("countdown", 250), Length("black", 50)},
         "must hold its sync frame"},
    };
    for (const Refused& c : kCases) {
        SCOPED_TRACE(c.what);
        try {
            Plan(Format("25"), c.start, c.programme, c.lengths);
            // Reached only when Plan returns without throwing. The failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << "not refused";
        } catch (const UsageError& error) {
            EXPECT_NE(std::string(error.what()).find(c.messagePart), std::string::npos)
                << error.what();
        }
    }
}

}  // namespace
