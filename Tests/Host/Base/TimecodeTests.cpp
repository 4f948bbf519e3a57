// Frame rates, timecode text, drop-frame counting and the sample positions of frames.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "Base/HostErrors.h"
#include "Base/Timecode.h"

namespace {

using barsandtone::FramesPerDay;
using barsandtone::SamplesBeforeFrame;
using barsandtone::Timecode;
using barsandtone::TimecodeFormat;
using barsandtone::TimecodeFormatFor;
using barsandtone::UsageError;
using barsandtone::VideoFrameRate;
using barsandtone::VideoFrameRateNamed;
using barsandtone::VideoFrameRates;

// Checks the path from a frame rate's name to a position in the day against fixed expected values.
// VideoFrameRateNamed turns text into a rate, TimecodeFormatFor adds the choice of dropping
// frames, and Timecode then converts between text, a frame count since midnight and a sample
// count. SamplesBeforeFrame is tested separately with a rate and a frame number. Text that cannot
// be accepted has to raise UsageError, and the tests look inside its message as well. The tests
// share no state, so their order does not matter.
TEST(VideoFrameRate, NamesAndExactFractions) {
    struct Case {
        const char* text;
        int32_t numerator, denominator, base, dropped;
    };
    // Rates over 1001 must stay exact fractions, since 29.97 is only a rounded name for
    // 30000/1001. A fraction is matched by value: 120000/2002 halves to 60000/1001 and so names
    // 59.94. The last column is the count of frame numbers skipped in a minute that drops, which
    // is zero for 23.976 although its denominator is also 1001.
    constexpr Case kCases[] = {
        {"23.976", 24000, 1001, 24, 0},
        {"24", 24, 1, 24, 0},
        {"25", 25, 1, 25, 0},
        {"29.97", 30000, 1001, 30, 2},
        {"30", 30, 1, 30, 0},
        {"50", 50, 1, 50, 0},
        {"59.94", 60000, 1001, 60, 4},
        {"60", 60, 1, 60, 0},
        {"30000/1001", 30000, 1001, 30, 2},
        {"25/1", 25, 1, 25, 0},
        {"120000/2002", 60000, 1001, 60, 4},
        // A decimal's trailing zeros name the same rate.
        {"29.970", 30000, 1001, 30, 2},
        {"59.9400", 60000, 1001, 60, 4},
        {"30.0", 30, 1, 30, 0},
        {"25.", 25, 1, 25, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        const VideoFrameRate& rate = VideoFrameRateNamed(c.text);
        EXPECT_EQ(rate.numerator, c.numerator);
        EXPECT_EQ(rate.denominator, c.denominator);
        EXPECT_EQ(rate.timecodeBase, c.base);
        EXPECT_EQ(rate.droppedPerMinute, c.dropped);
    }
    // The table above has more rows than this because several spellings lead to one rate.
    EXPECT_EQ(VideoFrameRates().size(), 8u);
}

// Each text is near to something valid: a wrong digit, an extra nonzero decimal, a leading zero, a
// shifted point, a zero or negative part, trailing characters, or a plain number such as 48 that
// is not in the list. ADD_FAILURE does not leave the test, so one accepted text does not hide the
// results of the others.
TEST(VideoFrameRate, UnknownRatesAreRefusedWithTheList) {
    for (const char* text : {"", "29.976", "29.9701", "0/1", "25/0", "-25", "25/1x", "abc", "48",
                             "2997.0", "023.976", "30.0x", "."}) {
        SCOPED_TRACE(text);
        try {
            VideoFrameRateNamed(text);
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& error) {
            // The message has to name the rates in this order and with these separators, because
            // the whole list is searched for as one string.
            EXPECT_NE(std::string(error.what()).find("23.976, 24, 25, 29.97, 30, 50, 59.94, 60"),
                      std::string::npos)
                << error.what();
        }
    }
}

// At 29.97 a frame lasts 48000 x 1001 / 30000 = 1601.6 samples, so whole-sample spans must
// alternate. The rounded starts are 0, 1602, 3203, 4805, 6406 and 8008, which gives the spans
// 1602, 1601, 1602, 1601, 1602. Rounding each start from the exact product, instead of adding up
// rounded spans, keeps the error from growing.
TEST(SamplesBeforeFrame, AudioSpansFollowTheFiveFramePattern) {
    const VideoFrameRate& ntsc = VideoFrameRateNamed("29.97");
    const int64_t kSpans[] = {1602, 1601, 1602, 1601, 1602};
    for (int64_t frame = 0; frame < 50; ++frame) {
        EXPECT_EQ(
            SamplesBeforeFrame(frame + 1, ntsc, 48000) - SamplesBeforeFrame(frame, ntsc, 48000),
            kSpans[frame % 5])
            << "frame " << frame;
    }
    // Five frames are exactly 5 x 1601.6 = 8008 samples, which is why the pattern repeats from
    // here without drift.
    EXPECT_EQ(SamplesBeforeFrame(5, ntsc, 48000), 8008);
    const VideoFrameRate& ntsc60 = VideoFrameRateNamed("59.94");
    // A frame at 59.94 lasts 800.8 samples. The starts 0, 801, 1602, 2402, 3203 and 4004 put the
    // short span third.
    const int64_t kSpans60[] = {801, 801, 800, 801, 801};
    for (int64_t frame = 0; frame < 10; ++frame) {
        EXPECT_EQ(
            SamplesBeforeFrame(frame + 1, ntsc60, 48000) - SamplesBeforeFrame(frame, ntsc60, 48000),
            kSpans60[frame % 5])
            << "frame " << frame;
    }
}

// Covers results that are whole, rounded up and rounded down. The day's last frame at 44100 Hz is
// 2589407 x 1471.47 = 3810234718.29, so both the result and the product before the division need
// 64 bits.
TEST(SamplesBeforeFrame, IsTheExactProductRoundedToNearest) {
    struct Case {
        const char* rate;
        int64_t frame, sampleRate, samples;
    };
    // clang-format off
    constexpr Case kCases[] = {
        {"25",     1500,    48000, 2880000},
        {"29.97",  1798,    48000, 2879677},     // 2879676.8
        {"29.97",  2589407, 44100, 3810234718},  // a day's last frame, past 2^31 samples
        {"23.976", 1,       96000, 4004},
        {"59.94",  3,       48000, 2402},        // 2402.4
        {"60",     0,       48000, 0},
    };
    // clang-format on
    for (const Case& c : kCases) {
        EXPECT_EQ(SamplesBeforeFrame(c.frame, VideoFrameRateNamed(c.rate), c.sampleRate), c.samples)
            << c.rate << " frame " << c.frame;
    }
}

// One row of the counting table, read in both directions by the test below.
struct TimecodeCase {
    const char* rate;
    // True asks for plain counting even at a rate that drops frames by default.
    bool nonDrop;
    // Must be written just as Text() writes it, with a semicolon before the frames when dropping,
    // because the test compares the strings exactly.
    const char* text;
    int64_t framesSinceMidnight;
};

// GoogleTest finds this by argument-dependent lookup when it describes a parameter, so it has to
// stay in the namespace of TimecodeCase. Without it a failure would show the raw bytes of the
// struct.
void PrintTo(const TimecodeCase& c, std::ostream* out) {
    *out << c.text << " at " << c.rate << (c.nonDrop ? " non-drop" : "");
}

class TimecodeCounting : public testing::TestWithParam<TimecodeCase> {};

// Parsing and formatting are each held to the table, not just to each other, so an error that
// cancels out over a round trip still shows.
TEST_P(TimecodeCounting, TextAndFrameCountAgreeBothWays) {
    const TimecodeCase& c = GetParam();
    const TimecodeFormat format = TimecodeFormatFor(VideoFrameRateNamed(c.rate), c.nonDrop);
    EXPECT_EQ(Timecode::Parse(c.text, format).FramesSinceMidnight(), c.framesSinceMidnight);
    EXPECT_EQ(Timecode::AtFrame(c.framesSinceMidnight, format).Text(), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, TimecodeCounting,
    testing::Values(TimecodeCase{"25", false, "00:00:00:00", 0},
                    TimecodeCase{"25", false, "10:00:00:00", 900000},
                    TimecodeCase{"25", false, "23:59:59:24", 2159999},
                    TimecodeCase{"24", false, "01:00:00:00", 86400},
                    TimecodeCase{"23.976", false, "01:00:00:00", 86400},
                    TimecodeCase{"30", false, "00:58:30:00", 105300},
                    TimecodeCase{"50", false, "00:00:01:49", 99},
                    TimecodeCase{"60", false, "00:00:01:59", 119},
                    // 29.97 drop-frame skips 00 and 01 at each minute but every tenth.
                    TimecodeCase{"29.97", false, "00:00:59;29", 1799},
                    TimecodeCase{"29.97", false, "00:01:00;02", 1800},
                    TimecodeCase{"29.97", false, "00:02:00;02", 3598},
                    TimecodeCase{"29.97", false, "00:09:59;29", 17981},
                    TimecodeCase{"29.97", false, "00:10:00;00", 17982},
                    TimecodeCase{"29.97", false, "00:10:00;01", 17983},
                    TimecodeCase{"29.97", false, "00:11:00;02", 19782},
                    TimecodeCase{"29.97", false, "00:58:30;00", 105194},
                    TimecodeCase{"29.97", false, "01:00:00;00", 107892},
                    TimecodeCase{"29.97", false, "23:59:59;29", 2589407},
                    TimecodeCase{"29.97", true, "01:00:00:00", 108000},
                    // 59.94 drop-frame skips 00 to 03.
                    TimecodeCase{"59.94", false, "00:01:00;04", 3600},
                    TimecodeCase{"59.94", false, "00:10:00;00", 35964},
                    TimecodeCase{"59.94", false, "01:00:00;00", 215784},
                    TimecodeCase{"59.94", false, "23:59:59;59", 5178815},
                    TimecodeCase{"59.94", true, "00:01:00:00", 3600}));

// The second argument can turn dropping off but cannot turn it on: with false, 23.976 and 30 still
// count every number.
TEST(Timecode, DropFrameIsTheDefaultOnlyWhereTheRateHasIt) {
    EXPECT_TRUE(TimecodeFormatFor(VideoFrameRateNamed("29.97"), false).dropFrame);
    EXPECT_TRUE(TimecodeFormatFor(VideoFrameRateNamed("59.94"), false).dropFrame);
    EXPECT_FALSE(TimecodeFormatFor(VideoFrameRateNamed("29.97"), true).dropFrame);
    EXPECT_FALSE(TimecodeFormatFor(VideoFrameRateNamed("23.976"), false).dropFrame);
    EXPECT_FALSE(TimecodeFormatFor(VideoFrameRateNamed("30"), false).dropFrame);
}

// A colon is accepted as input, but the text written back shows by its semicolon that frames are
// dropped.
TEST(Timecode, DropFrameAcceptsEitherSeparatorAndWritesTheSemicolon) {
    const TimecodeFormat format = TimecodeFormatFor(VideoFrameRateNamed("29.97"), false);
    EXPECT_EQ(Timecode::Parse("00:58:30:00", format).Text(), "00:58:30;00");
}

TEST(Timecode, EveryFrameOfADropFrameDayReadsBackAsItself) {
    for (const char* rateName : {"29.97", "59.94"}) {
        const TimecodeFormat format = TimecodeFormatFor(VideoFrameRateNamed(rateName), false);
        // The step of 31 keeps the run short and shares no factor with the 17982 frames of ten
        // minutes at 29.97, nor with the 35964 at 59.94. Each ten-minute block is therefore
        // entered at a different offset from the one before, and over the day every position
        // within a block is tried.
        for (int64_t frame = 0; frame < FramesPerDay(format); frame += 31) {
            const Timecode timecode = Timecode::AtFrame(frame, format);
            // An assertion that ends the test at the first mismatch, so that one mistake does not
            // report thousands of frames.
            ASSERT_EQ(Timecode::Parse(timecode.Text(), format).FramesSinceMidnight(), frame)
                << rateName << " " << timecode.Text();
        }
    }
}

// A drop-frame hour skips 54 x 2 = 108 numbers at 29.97, so the day has 2592000 - 24 x 108 =
// 2589408 frames. At 59.94 the skip is twice as large, from twice as many frames.
TEST(Timecode, FramesPerDay) {
    EXPECT_EQ(FramesPerDay(TimecodeFormatFor(VideoFrameRateNamed("25"), false)), 2160000);
    EXPECT_EQ(FramesPerDay(TimecodeFormatFor(VideoFrameRateNamed("29.97"), false)), 2589408);
    EXPECT_EQ(FramesPerDay(TimecodeFormatFor(VideoFrameRateNamed("29.97"), true)), 2592000);
    EXPECT_EQ(FramesPerDay(TimecodeFormatFor(VideoFrameRateNamed("59.94"), false)), 5178816);
}

TEST(Timecode, CountingWrapsAtMidnight) {
    const TimecodeFormat format = TimecodeFormatFor(VideoFrameRateNamed("25"), false);
    EXPECT_EQ((Timecode::Parse("23:59:59:24", format) + 1).Text(), "00:00:00:00");
    // Going back from frame 0 has to give 2159999, not a negative count, which a bare C++
    // remainder would leave.
    EXPECT_EQ((Timecode::Parse("00:00:00:00", format) + -1).Text(), "23:59:59:24");
    // 90 seconds of 25 frames carry through seconds, minutes and hours in one addition.
    EXPECT_EQ((Timecode::Parse("00:58:30:00", format) + 90 * 25).Text(), "01:00:00:00");
    const TimecodeFormat drop = TimecodeFormatFor(VideoFrameRateNamed("29.97"), false);
    // Adding works on the frame count and not on the digits, so one frame further jumps over 00
    // and 01.
    EXPECT_EQ((Timecode::Parse("00:00:59;29", drop) + 1).Text(), "00:01:00;02");
}

// The last row passes 2^32: one frame at 24 is 8000 samples at 192 kHz, so the day's last frame
// starts at 16588800000 - 8000 = 16588792000.
TEST(Timecode, SamplesSinceMidnight) {
    struct Case {
        const char* rate;
        const char* text;
        int64_t sampleRate, samples;
    };
    // clang-format off
    constexpr Case kCases[] = {
        {"25",    "10:00:00:00", 48000,  1728000000},
        {"25",    "00:00:00:01", 48000,  1920},
        {"29.97", "01:00:00;00", 48000,  172799827},  // 107892 x 1601.6 = ...827.2
        {"29.97", "01:00:00;00", 96000,  345599654},
        {"24",    "23:59:59:23", 192000, 16588792000},
    };
    // clang-format on
    for (const Case& c : kCases) {
        const TimecodeFormat format = TimecodeFormatFor(VideoFrameRateNamed(c.rate), false);
        EXPECT_EQ(Timecode::Parse(c.text, format).SamplesSinceMidnight(c.sampleRate), c.samples)
            << c.rate << " " << c.text;
    }
}

// The rows go from wrong shape, through fields out of range, to a separator that does not fit the
// format and numbers that drop-frame skips. Minute 33 is not a tenth minute, so 02:33:00;03 does
// not exist at 59.94.
TEST(Timecode, MalformedAndImpossibleTimecodesAreRefusedClearly) {
    struct Case {
        const char* rate;
        bool nonDrop;
        const char* text;
        const char* reason;  // a part of the message
    };
    constexpr Case kCases[] = {
        {"25", false, "", "HH:MM:SS:FF"},
        {"25", false, "1:00:00:00", "HH:MM:SS:FF"},
        {"25", false, "01:00:00:00 ", "HH:MM:SS:FF"},
        {"25", false, "01-00-00-00", "HH:MM:SS:FF"},
        {"25", false, "01:00:00:0a", "HH:MM:SS:FF"},
        {"25", false, "01:00;00:00", "HH:MM:SS:FF"},
        {"25", false, "24:00:00:00", "time of day"},
        {"25", false, "00:60:00:00", "time of day"},
        {"25", false, "00:00:60:00", "time of day"},
        {"25", false, "00:00:00:25", "frames run from 00 to 24"},
        {"29.97", false, "00:00:00;30", "frames run from 00 to 29"},
        {"60", false, "00:00:00:60", "frames run from 00 to 59"},
        {"25", false, "00:00:00;00", "counted without dropping frames"},
        {"29.97", true, "00:00:00;00", "without dropping frames (--non-drop)"},
        {"29.97", false, "00:01:00;00", "skips frames 00 to 01"},
        {"29.97", false, "00:01:00;01", "skips frames 00 to 01"},
        {"59.94", false, "02:33:00;03", "skips frames 00 to 03"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        // Built outside the try block, so a UsageError from the rate itself fails the test instead
        // of passing as a refused timecode.
        const TimecodeFormat format = TimecodeFormatFor(VideoFrameRateNamed(c.rate), c.nonDrop);
        try {
            Timecode::Parse(c.text, format);
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
            // The message must also quote the text as it was given, so that a user can see which
            // value was refused.
            EXPECT_NE(message.find(std::string("\"") + c.text + "\""), std::string::npos)
                << message;
        }
    }
}

}  // namespace
