// The leader's --tracks groups and --frame-size raster names as the command
// line reads them.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "App/CommandLine.h"
#include "App/LeaderOptions.h"
#include "App/TrackGroups.h"
#include "Base/HostErrors.h"

namespace {

using barsandtone::UsageError;
using barsandtone::app::LeaderOptions;
using barsandtone::app::ParseTrackGroups;
namespace leader = barsandtone::leader;
namespace clip = barsandtone::clip;

// Wraps the options under test in the subcommand name and one output file, so each test lists only
// what it checks. The vector is taken by value, so the caller's list stays as it was. A UsageError
// from the parser passes straight through for Refusal to catch.
LeaderOptions ParseLeader(std::vector<std::string_view> arguments) {
    arguments.insert(arguments.begin(), "leader");
    arguments.push_back("out.mxf");
    // If the parser picked another command's alternative, std::get would throw
    // std::bad_variant_access, which fails the test instead of counting as a refusal.
    return std::get<LeaderOptions>(barsandtone::app::ParseCommandLine(arguments));
}

// The message of the UsageError that `run` raises; empty when none.
template <class Run>
std::string Refusal(Run run) {
    // Only UsageError is turned into text; any other exception escapes and GoogleTest reports it
    // as a failure. An empty result therefore means that run() accepted its input.
    try {
        run();
    } catch (const UsageError& error) {
        return error.what();
    }
    return "";
}

TEST(TrackGroups, EachGroupIsItsLayoutAndLineUp) {
    clip::DialogChoices tone;
    tone.frequencyHz = 440.0;
    tone.levelDbfs = -18.0;
    // Commas part the groups and a colon parts layout from line-up, so a line-up's full name may
    // hold spaces and brackets. The second argument carries the tone options that the tone groups
    // take over.
    const std::vector<leader::SoundGroup> groups = ParseTrackGroups(
        "stereo:EBU Stereo (1000 Hz),5.1:BLITS,stereo:silence,3:tone,mono:tone", tone);
    // Stops the test here on a wrong count, because the checks below index groups 0 to 4.
    ASSERT_EQ(groups.size(), 5u);
    // A layout may be a name or a bare channel count: 5.1 gives 6 channels, and 3 gives 3.
    const int32_t counts[] = {2, 6, 2, 3, 1};
    for (std::size_t g = 0; g < groups.size(); ++g) {
        EXPECT_EQ(groups[g].channelCount, counts[g]) << g;
    }
    EXPECT_EQ(groups[0].choices.identifyAs, "EBU Stereo (1000 Hz)");
    EXPECT_EQ(groups[1].choices.identifyAs, "BLITS (5.1)");  // a short name, any case
    EXPECT_FALSE(groups[0].silent);
    EXPECT_TRUE(groups[2].silent);
    EXPECT_FALSE(groups[2].choices.Any());  // the module's defaults, never sounded
    EXPECT_EQ(groups[3].choices.frequencyHz, 440.0);
    EXPECT_EQ(groups[3].choices.levelDbfs, -18.0);
    EXPECT_FALSE(groups[3].choices.identifyAs.has_value());
    EXPECT_EQ(groups[4].choices.frequencyHz, 440.0);
    // A tone without --frequency and --level is the dialog's defaults.
    EXPECT_FALSE(ParseTrackGroups("stereo:tone", {})[0].choices.Any());
}

TEST(TrackGroups, MalformedGroupsAreRefusedByName) {
    struct Case {
        const char* text;
        // A fragment that the refusal must contain, not the whole message.
        const char* message;
    };
    const Case kCases[] = {
        {"stereo", "--tracks group \"stereo\" is not LAYOUT:LINE-UP"},
        {"stereo:blits",
         "--tracks group \"stereo:blits\": BLITS (5.1) is made for 5.1, not stereo"},
        {"5.1:ebu-stereo-400", "EBU Stereo (400 Hz) is made for stereo, not 5.1"},
        {"stereo:tone,,5.1:blits", "has an empty group"},
        {"stereo:tone,", "has an empty group"},
        {"quad:tone", "--tracks group \"quad:tone\" (channels)"},
        {"0:tone", "outside 1 to 32"},
        {"stereo:blitz", "the line-up must be tone, silence, ebu-stereo-1000"},
        {"stereo:", "the line-up must be"},
        {"30:tone,3:silence", "holds 33 channels; a leader carries 32 at most"},
    };
    for (const Case& c : kCases) {
        const std::string message = Refusal([&] { ParseTrackGroups(c.text, {}); });
        // When nothing is refused the message is empty and the fragment is not found, so a wrongly
        // accepted group fails here too.
        EXPECT_NE(message.find(c.message), std::string::npos) << c.text << ": " << message;
    }
    // 16 + 16 = 32 channels is exactly the limit and is accepted; 30 + 3 = 33 above is one too
    // many. Silent groups count as well.
    EXPECT_EQ(Refusal([] { ParseTrackGroups("16:tone,16:silence", {}); }), "");
    // A tone's options with no tone to set would be lost.
    clip::DialogChoices level;
    level.levelDbfs = -18.0;
    EXPECT_NE(Refusal([&] {
                  ParseTrackGroups("stereo:ebu-stereo-400,5.1:blits", level);
              }).find("--frequency and --level set the tone groups of --tracks"),
              std::string::npos);
    // One tone group anywhere in the list is enough for the level to be accepted.
    EXPECT_EQ(Refusal([&] { ParseTrackGroups("5.1:blits,stereo:tone", level); }), "");
}

TEST(LeaderRasterNames, SetSizeScanAndRateTogether) {
    struct Case {
        const char* name;
        int32_t width, height;
        int32_t numerator, denominator;
    };
    // The number after the "i" counts frames, not fields: 1080i25 is 25/1. 29.97 stands for the
    // exact 30000/1001.
    const Case kCases[] = {{"1080i25", 1920, 1080, 25, 1},
                           {"1080i29.97", 1920, 1080, 30000, 1001},
                           {"576i25", 720, 576, 25, 1},
                           {"486i29.97", 720, 486, 30000, 1001}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Alone, and with a --rate and --scan that agree, before or after it.
        for (const std::vector<std::string_view>& arguments :
             {std::vector<std::string_view>{"--frame-size", c.name},
              std::vector<std::string_view>{"--rate", c.numerator == 25 ? "25" : "30000/1001",
                                            "--scan", "interlaced", "--frame-size", c.name},
              std::vector<std::string_view>{"--frame-size", c.name, "--scan", "interlaced",
                                            "--rate", c.numerator == 25 ? "25" : "29.97"}}) {
            // All three argument lists must give the same options, so neither the order nor the
            // spelling of the rate, 30000/1001 or 29.97, may matter.
            const LeaderOptions options = ParseLeader(arguments);
            EXPECT_EQ(options.frameWidth, c.width);
            EXPECT_EQ(options.frameHeight, c.height);
            EXPECT_TRUE(options.interlaced);
            EXPECT_EQ(options.rate.numerator, c.numerator);
            EXPECT_EQ(options.rate.denominator, c.denominator);
        }
    }
    // WxH stays as it was: progressive at --rate.
    const LeaderOptions plain = ParseLeader({"--frame-size", "720x576", "--rate", "50"});
    // 720x576 has the same size as 576i25, yet a plain size must not switch on interlacing.
    EXPECT_FALSE(plain.interlaced);
    EXPECT_EQ(plain.rate.numerator, 50);
}

TEST(LeaderRasterNames, AContradictingRateOrScanIsRefused) {
    struct Case {
        std::vector<std::string_view> arguments;
        const char* message;
    };
    // The contradictions come in both orders, so a later option may not silently override an
    // earlier one. 1080i50 is refused as an unknown name, not read as a field rate for 1080i25.
    const Case kCases[] = {
        {{"--frame-size", "1080i25", "--rate", "50"},
         "--frame-size 1080i25 runs at 25 frames a second; --rate 50 contradicts it"},
        {{"--rate", "25", "--frame-size", "486i29.97"},
         "--frame-size 486i29.97 runs at 29.97 frames a second; --rate 25 contradicts it"},
        {{"--frame-size", "576i25", "--scan", "progressive"},
         "--frame-size 576i25 is interlaced; --scan progressive contradicts it"},
        {{"--scan", "progressive", "--frame-size", "1080i29.97"},
         "--frame-size 1080i29.97 is interlaced; --scan progressive contradicts it"},
        {{"--frame-size", "1080i50"},
         "--frame-size needs WIDTHxHEIGHT or a raster's name (1080i25, 1080i29.97, 576i25 or "
         "486i29.97), not \"1080i50\""},
    };
    for (const Case& c : kCases) {
        const std::string message = Refusal([&] { ParseLeader(c.arguments); });
        EXPECT_NE(message.find(c.message), std::string::npos) << c.message << ": " << message;
    }
}

}  // namespace
