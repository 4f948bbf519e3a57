// The command line of the host program: what parses, what is refused and why.

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "App/ClipOptions.h"
#include "App/CommandLine.h"
#include "Base/HostErrors.h"
#include "Base/Suggestions.h"
#include "HostRecords.h"
#include "Lineup/Sound/LineupReport.h"

namespace {

using barsandtone::DidYouMean;
using barsandtone::EditDistance;
using barsandtone::UsageError;
using barsandtone::app::Command;
using barsandtone::app::DialogOptions;
using barsandtone::app::HelpRequest;
using barsandtone::app::InfoOptions;
using barsandtone::app::ParseCommandLine;
using barsandtone::app::RenderOptions;
using barsandtone::app::UsageText;
using barsandtone::app::VerifyOptions;
using barsandtone::app::VersionRequest;
namespace media = barsandtone::media;

// The arguments leave out the program's own name: the first word is the command, or a top-level
// option such as --version. The result is a variant, so a test picks the alternative it expects
// with std::get, which throws std::bad_variant_access if the parser chose another kind, and gtest
// then reports the test as failed.
Command Parse(std::vector<std::string_view> arguments) {
    return ParseCommandLine(arguments);
}

// Puts "render" in front, so callers write only the words that follow the command. The list is
// taken by value, which lets the insertion leave a caller's table, such as kNamedChoices, as it
// was.
RenderOptions ParseRender(std::vector<std::string_view> arguments) {
    arguments.insert(arguments.begin(), "render");
    return std::get<RenderOptions>(Parse(arguments));
}

TEST(CommandLine, RenderDefaultsAreTheDefaultClip) {
    const RenderOptions options = ParseRender({"out"});
    EXPECT_EQ(options.outputDir, "out");
    EXPECT_EQ(options.sampleRate, 48000.0f);
    EXPECT_EQ(options.channelCount, 2);
    // No dialog choice was made: neither a tone, nor an identification, nor the window.
    EXPECT_FALSE(options.dialog.Any());
    EXPECT_EQ(options.blockSize, 1024u);
    EXPECT_EQ(options.frameWidth, 1920);
    EXPECT_EQ(options.frameHeight, 1080);
    // Unset optionals keep "not given" apart from any value that a user could type.
    EXPECT_FALSE(options.pixelFormat.has_value());
    EXPECT_FALSE(options.durationSeconds.has_value());
}

TEST(CommandLine, RenderTakesEveryOptionInBothSpellings) {
    // The options alternate between "--name value" and "--name=value". The values differ from the
    // defaults checked above, so an option that is parsed but not stored shows up: 96000 against
    // 48000, 37 against 1024, 720x486 against 1920x1080.
    const RenderOptions options = ParseRender(
        {"--frequency", "440", "--level=-20.5", "--sample-rate", "96000", "--channels=5.1",
         "--duration", "2.5", "--block-size=37", "--frame-size", "720x486", "--pixel-format=ycbcr8",
         "--waveform-size", "800x600", "--module", "/x/m.so", "dir"});
    // An optional compared with a plain value is unequal when it is empty, so this checks both
    // that the option was stored and what it holds.
    EXPECT_EQ(options.dialog.frequencyHz, 440.0);
    EXPECT_EQ(options.dialog.levelDbfs, -20.5);
    EXPECT_EQ(options.sampleRate, 96000.0f);
    EXPECT_EQ(options.channelCount, 6);
    EXPECT_EQ(options.durationSeconds, 2.5);
    EXPECT_EQ(options.blockSize, 37u);
    EXPECT_EQ(options.frameWidth, 720);
    EXPECT_EQ(options.frameHeight, 486);
    EXPECT_EQ(options.pixelFormat, PixelFormatYCbCr8);
    EXPECT_EQ(options.waveformWidth, 800);
    EXPECT_EQ(options.waveformHeight, 600);
    EXPECT_EQ(options.moduleFile, "/x/m.so");
    EXPECT_EQ(options.outputDir, "dir");
}

TEST(CommandLine, DialogShowsTheWindowForTheUserToChoose) {
    // The dialog takes the place of the tone options only; --channels still goes with it, since
    // the layout belongs to the clip and not to the choices in the window.
    const RenderOptions options = ParseRender({"--dialog", "--channels", "5.1", "out"});
    EXPECT_TRUE(options.dialog.inWindow);
    // Any() has to count the window by itself, although neither a frequency nor an identification
    // is set.
    EXPECT_TRUE(options.dialog.Any());
    EXPECT_FALSE(options.dialog.frequencyHz || options.dialog.identifyAs);
}

TEST(CommandLine, DialogScreenshotTakesTheClipsLayoutAndRate) {
    // The screenshot is given even where only defaults are checked, because dialog without it is
    // refused (see kRefusals).
    const auto defaults = std::get<DialogOptions>(Parse({"dialog", "--screenshot", "d.png"}));
    EXPECT_EQ(defaults.screenshotFile, "d.png");
    EXPECT_EQ(defaults.channelCount, 2);
    EXPECT_EQ(defaults.sampleRate, 48000.0f);
    EXPECT_EQ(defaults.moduleFile, "");
    const auto options =
        std::get<DialogOptions>(Parse({"dialog", "--channels=5.1", "--sample-rate", "96000",
                                       "--module", "m.so", "--screenshot=out/d.png"}));
    EXPECT_EQ(options.screenshotFile, "out/d.png");
    EXPECT_EQ(options.channelCount, 6);
    EXPECT_EQ(options.sampleRate, 96000.0f);
    EXPECT_EQ(options.moduleFile, "m.so");
}

TEST(CommandLine, ChannelLayouts) {
    EXPECT_EQ(ParseRender({"--channels", "stereo", "o"}).channelCount, 2);
    // "5.1" is a layout's name here, not a decimal number: five channels and the LFE make 6. Plain
    // counts from 1 to 32 are taken as well, and other words are refused as not being a whole
    // number.
    EXPECT_EQ(ParseRender({"--channels", "5.1", "o"}).channelCount, 6);
    EXPECT_EQ(ParseRender({"--channels", "1", "o"}).channelCount, 1);
    EXPECT_EQ(ParseRender({"--channels", "32", "o"}).channelCount, 32);
}

TEST(CommandLine, IdentifyTakesTheDisplayName) {
    const RenderOptions options = ParseRender({"--identify", "BLITS (5.1)", "o"});
    EXPECT_EQ(options.dialog.identifyAs, "BLITS (5.1)");
}

TEST(CommandLine, BoundaryValuesAreAccepted) {
    // Each value here is the last one inside its range; kRefusals holds neighbours just outside,
    // such as 0.5 Hz, 24000.5 Hz, 0.1 dBFS, -300.5 dBFS and 16385 samples. A change to a limit has
    // to be made in both places.
    EXPECT_EQ(ParseRender({"--frequency", "1", "o"}).dialog.frequencyHz, 1.0);
    EXPECT_EQ(ParseRender({"--frequency", "24000", "o"}).dialog.frequencyHz, 24000.0);
    // The upper frequency limit is half the sample rate, not a constant: 48000 / 2 = 24000 by
    // default, 44100 / 2 = 22050 here. With this rate 22051 is refused, though it would pass at
    // 48000.
    EXPECT_EQ(
        ParseRender({"--sample-rate", "44100", "--frequency", "22050", "o"}).dialog.frequencyHz,
        22050.0);
    EXPECT_EQ(ParseRender({"--level", "0", "o"}).dialog.levelDbfs, 0.0);
    EXPECT_EQ(ParseRender({"--level", "-300", "o"}).dialog.levelDbfs, -300.0);
    EXPECT_EQ(ParseRender({"--block-size", "16384", "o"}).blockSize, 16384u);
}

TEST(CommandLine, HelpForEachCommand) {
    EXPECT_EQ(std::get<HelpRequest>(Parse({"--help"})).command, "");
    EXPECT_EQ(std::get<HelpRequest>(Parse({"help", "render"})).command, "render");
    EXPECT_EQ(std::get<HelpRequest>(Parse({"render", "--help"})).command, "render");
    // Help wins over a mistake on the same line: --bogus alone would raise UsageError, yet the -h
    // after it still yields the help of render.
    EXPECT_EQ(std::get<HelpRequest>(Parse({"render", "--bogus", "-h"})).command, "render");
    EXPECT_EQ(std::get<HelpRequest>(Parse({"info", "--help"})).command, "info");
}

TEST(CommandLine, HelpOfEachCommandIsItsUsage) {
    for (const std::string_view command : {"info", "render", "dialog", "help"}) {
        EXPECT_EQ(std::get<HelpRequest>(Parse({"help", command})).command, command);
        // rfind with position 0 can match only at the very start, so a result of 0 means that the
        // text begins with this usage line, and a match further down does not count.
        EXPECT_EQ(UsageText(command).rfind("Usage: barsandtone " + std::string(command), 0), 0u)
            << command;
        // The program's usage lists every command.
        EXPECT_NE(UsageText("").find("\n  " + std::string(command) + " "), std::string::npos)
            << command;
    }
    EXPECT_EQ(std::get<HelpRequest>(Parse({"help"})).command, "");
    // Help also wins over --version when both are given, and it is then the help of the whole
    // program.
    EXPECT_EQ(std::get<HelpRequest>(Parse({"--version", "-h"})).command, "");
}

TEST(CommandLine, VersionIsATopLevelOption) {
    EXPECT_TRUE(std::holds_alternative<VersionRequest>(Parse({"--version"})));
}

TEST(CommandLine, LaterWordsAreOperandsEvenWhenTheyNameACommand) {
    // Only the first word is looked up as a command. After it the same words are ordinary
    // operands, so a folder may be called "info" or "help".
    EXPECT_EQ(ParseRender({"info"}).outputDir, "info");
    EXPECT_EQ(ParseRender({"help"}).outputDir, "help");
    EXPECT_EQ(ParseRender({"--identify", "render", "o"}).dialog.identifyAs, "render");
    // After "--" a leading dash no longer marks an option, which is the way to name a folder such
    // as "-dir".
    EXPECT_EQ(ParseRender({"--", "-dir"}).outputDir, "-dir");
    EXPECT_EQ(std::get<InfoOptions>(Parse({"info", "render"})).moduleFile, "render");
}

TEST(CommandLine, DeliveryFormatOptions) {
    const RenderOptions defaults = ParseRender({"o"});
    EXPECT_EQ(defaults.sampleFormat, media::SampleFormat::kFloat32);
    // Unset, as opposed to the mask 0 that the next case gives explicitly; both states must stay
    // distinguishable.
    EXPECT_FALSE(defaults.channelMask.has_value());
    EXPECT_FALSE(defaults.startTimecode.has_value());

    // Four channels with mask 0x0 pass, as a mask that names no speaker cannot name more speakers
    // than there are channels. By contrast 0x7 has three bits set and is refused for the default 2
    // channels.
    const RenderOptions options =
        ParseRender({"--sample-format", "s24", "--channel-mask=0x0", "--timecode", "01:00:00;00",
                     "--rate", "29.97", "--channels", "4", "o"});
    EXPECT_EQ(options.sampleFormat, media::SampleFormat::kPcm24);
    EXPECT_EQ(options.channelMask, 0u);
    ASSERT_TRUE(options.startTimecode.has_value());
    // The semicolon before the frames is the drop-frame notation, and it is kept when the timecode
    // is written out again.
    EXPECT_TRUE(options.startTimecode->Format().dropFrame);
    EXPECT_EQ(options.startTimecode->Text(), "01:00:00;00");
    // The frame rate is 25 unless --rate says otherwise; 29.97 counts
    // drop-frame, as the leader does, unless --non-drop.
    const RenderOptions plain = ParseRender({"--timecode", "10:00:00:00", "o"});
    EXPECT_EQ(plain.startTimecode->Format().rate.name, "25");
    EXPECT_TRUE(ParseRender({"--timecode", "01:00:00:00", "--rate", "29.97", "o"})
                    .startTimecode->Format()
                    .dropFrame);
    // The separator alone does not decide: 01:00:00:00 at 29.97 counts drop-frame by default, and
    // --non-drop turns that off.
    EXPECT_FALSE(ParseRender({"--timecode", "01:00:00:00", "--rate", "29.97", "--non-drop", "o"})
                     .startTimecode->Format()
                     .dropFrame);
    // Here the semicolon asks for drop-frame while --non-drop forbids it. The contradiction is
    // refused rather than settled in favour of either one.
    EXPECT_THROW(ParseRender({"--timecode", "01:00:00;00", "--rate", "29.97", "--non-drop", "o"}),
                 UsageError);
    // --non-drop says how a timecode counts, so without --timecode it has nothing to act on and is
    // refused. A lone --rate is refused likewise.
    EXPECT_THROW(ParseRender({"--non-drop", "o"}), UsageError);
    EXPECT_EQ(ParseRender({"--sample-format=s16", "o"}).sampleFormat, media::SampleFormat::kPcm16);
}

TEST(CommandLine, TheLastOfARepeatedOptionCounts) {
    // The two spellings are mixed on purpose: -6 must replace -3 whichever form each of them has.
    EXPECT_EQ(ParseRender({"--level=-3", "--level", "-6", "o"}).dialog.levelDbfs, -6.0);
}

TEST(CommandLine, InfoTakesOneModule) {
    EXPECT_EQ(std::get<InfoOptions>(Parse({"info"})).moduleFile, "");
    // The module may come as an operand or through --module, with the same result. Giving both
    // counts as two modules and is refused, as the row with a.so and b.so shows.
    EXPECT_EQ(std::get<InfoOptions>(Parse({"info", "m.so"})).moduleFile, "m.so");
    EXPECT_EQ(std::get<InfoOptions>(Parse({"info", "--module=m.so"})).moduleFile, "m.so");
    EXPECT_FALSE(std::get<InfoOptions>(Parse({"info"})).verbose);
    EXPECT_TRUE(std::get<InfoOptions>(Parse({"info", "--verbose", "m.so"})).verbose);
}

// One refused command line. Unlike the rows of NamedChoice, the arguments include the command
// itself, because some rows test a wrong or absent command. The views point to string literals,
// which live as long as the program, so the table can be a global.
struct Refusal {
    std::vector<std::string_view> arguments;
    std::string_view messagePart;
};

// Carries no state; it exists so that each row of kRefusals runs as a test of its own and one
// failing row does not hide the others.
class CommandLineRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(CommandLineRefusal, RaisesUsageErrorWithItsReason) {
    // Only UsageError is caught. Any other exception leaves the body and fails the test, so the
    // type of the error is checked along with its text.
    try {
        Parse(GetParam().arguments);
        FAIL() << "accepted";
    } catch (const UsageError& error) {
        // A part of the message is enough, which leaves the wording around it free to change
        // without touching the table.
        EXPECT_NE(std::string(error.what()).find(GetParam().messagePart), std::string::npos)
            << error.what();
    }
}

// clang-format off
const Refusal kRefusals[] = {
    {{}, "no command"},
    {{"play"}, "unknown command \"play\""},
    {{"render", "--loud", "o"}, "unknown option \"--loud\""},
    {{"info", "--loud"}, "unknown option \"--loud\""},
    {{"info", "a.so", "b.so"}, "one module"},
    {{"render"}, "exactly one output folder"},
    {{"render", "a", "b"}, "exactly one output folder"},
    {{"render", "o", "--frequency"}, "--frequency needs a value"},
    {{"render", "--frequency", "0.5", "o"}, "outside 1 Hz to 24000 Hz"},
    {{"render", "--frequency", "24000.5", "o"}, "outside 1 Hz to 24000 Hz"},
    {{"render", "--sample-rate", "44100", "--frequency", "22051", "o"}, "outside 1 Hz to 22050 Hz"},
    {{"render", "--frequency", "1k", "o"}, "needs a number"},
    {{"render", "--frequency", "nan", "o"}, "needs a number"},
    {{"render", "--level", "0.1", "o"}, "outside -300 to 0 dBFS"},
    {{"render", "--level", "-300.5", "o"}, "outside -300 to 0 dBFS"},
    {{"render", "--identify", "BLITS (5.1)", "--level", "-6", "o"}, "cannot be combined"},
    {{"render", "--sample-rate", "44100.5", "o"}, "whole number"},
    {{"render", "--sample-rate", "999", "o"}, "outside 1000 to 768000"},
    {{"render", "--channels", "0", "o"}, "outside 1 to 32"},
    {{"render", "--channels", "quad", "o"}, "whole number"},
    {{"render", "--block-size", "0", "o"}, "outside 1 to 16384"},
    {{"render", "--block-size", "16385", "o"}, "outside 1 to 16384"},
    {{"render", "--duration", "0", "o"}, "more than 0 seconds"},
    {{"render", "--frame-size", "1920", "o"}, "WIDTHxHEIGHT"},
    {{"render", "--frame-size", "0x1080", "o"}, "outside 1 to 8192"},
    {{"render", "--pixel-format", "rgb", "o"}, "ycbcr32f or ycbcr8"},
    {{"info", "--module", "a.so", "b.so"}, "one module"},
    {{"render", "--chanels", "5.1", "out"}, "unknown option \"--chanels\" for render; did you mean --channels?"},
    {{"render", "--block_size=3", "out"}, "unknown option \"--block_size\" for render; did you mean --block-size?"},
    {{"render", "--", "a", "b"}, "exactly one output folder"},
    {{"info", "--modul", "m.so"}, "did you mean --module?"},
    {{"rendr", "out"}, "unknown command \"rendr\"; did you mean render?"},
    {{"--verison"}, "unknown option \"--verison\"; did you mean --version?"},
    {{"--loud"}, "unknown option \"--loud\""},
    {{"help", "inof"}, "unknown command \"inof\"; did you mean info?"},
    {{"help", "render", "info"}, "help takes one command"},
    {{"render", "--dialog", "--frequency", "440", "o"}, "--dialog lets the user choose in the dialog's window"},
    {{"render", "--dialog", "--identify", "BLITS (5.1)", "o"}, "cannot be combined with --frequency, --level or --identify"},
    {{"dialog"}, "dialog needs --screenshot FILE.png"},
    {{"dialog", "--screenshot", "d.png", "extra"}, "dialog takes no operands; unexpected \"extra\""},
    {{"dialog", "--screenshot", "out/"}, "names no file"},
    {{"dialog", "--screenshot"}, "--screenshot needs a value"},
    {{"dialog", "--screenshot", "d.png", "--frequency", "440"}, "unknown option \"--frequency\" for dialog"},
    {{"dialog", "--screenshot", "d.png", "--channels", "surround"}, "whole number"},
    {{"render", "--sample-format", "s32", "o"}, "must be one of f32, s24, s16, not \"s32\""},
    {{"render", "--channel-mask", "63", "o"}, "hexadecimal mask"},
    {{"render", "--channel-mask", "0x40000", "o"}, "not a speaker mask from 0x0 to 0x3FFFF"},
    {{"render", "--channel-mask", "0x7", "o"}, "names 3 speakers, more than the 2 channels"},
    {{"render", "--rate", "29.97", "o"}, "give --timecode too"},
    {{"render", "--timecode", "24:00:00:00", "o"}, "not a time of day"},
    {{"render", "--timecode", "10:00:00;00", "o"}, "drop-frame"},
    {{"render", "--timecode", "10:00:00:00", "--rate", "31", "o"}, "unknown frame rate \"31\""},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(BadInput, CommandLineRefusal, testing::ValuesIn(kRefusals));

// Compares the whole message, since a search for a part could not show that no suggestion follows
// it. This is a plain test: the table's rows run under the name BadInput/CommandLineRefusal and
// this one does not use their fixture.
TEST(CommandLineRefusal, NoSuggestionForANameFarFromEveryOption) {
    try {
        Parse({"render", "--loud", "o"});
        FAIL() << "accepted";
    } catch (const UsageError& error) {
        EXPECT_EQ(std::string(error.what()), "unknown option \"--loud\" for render");
    }
}

// Two words and the least number of single-letter edits that turn one into the other.
struct Distance {
    std::string_view a, b;
    std::size_t edits;
};

// Swapped letters have no edit of their own: "--levle" to "--level" costs two substitutions.
// "kitten" to "sitting" costs three edits: k to s, e to i, and a final g.
TEST(Suggestions, EditDistanceCountsInsertionsDeletionsAndSubstitutions) {
    // clang-format off
    constexpr Distance kDistances[] = {
        {"", "", 0}, {"", "abc", 3}, {"abc", "", 3}, {"render", "render", 0},
        {"--chanels", "--channels", 1}, {"rendr", "render", 1}, {"--levle", "--level", 2},
        {"kitten", "sitting", 3},
    };
    // clang-format on
    for (const Distance& d : kDistances) {
        EXPECT_EQ(EditDistance(d.a, d.b), d.edits) << d.a << " " << d.b;
        // The distance must be the same in both directions, so each row also runs reversed, which
        // turns its insertions into deletions.
        EXPECT_EQ(EditDistance(d.b, d.a), d.edits) << d.b << " " << d.a;
    }
}

TEST(Suggestions, OnlyTheNearestNamesAtMostTwoEditsAway) {
    const std::vector<std::string> known = {"--level", "--lever", "--module", "--frame-size"};
    // Both names are one substitution away, so the tie lists both, in the order of the known
    // names.
    EXPECT_EQ(DidYouMean("--levex", known), "; did you mean --level or --lever?");
    // "--lever" is two edits away and so within the limit, but "--level" needs only one; names
    // further off than the nearest are left out.
    EXPECT_EQ(DidYouMean("--levl", known), "; did you mean --level?");
    // Two letters are missing, o and u, which is exactly the limit.
    EXPECT_EQ(DidYouMean("--mdle", known), "; did you mean --module?");
    EXPECT_EQ(DidYouMean("--mod", known), "");  // three edits from --module
    // With nothing to suggest the result is empty, and otherwise it starts with its own "; ", so a
    // caller can append it to a message without a test.
    EXPECT_EQ(DidYouMean("--x", {}), "");
}

// Every way a user names a layout, a sequence or a format, short or long,
// reaches the same choice; the help and the refusals list the same names.
struct NamedChoice {
    // The words after "render", which ParseRender adds. The tests rely on the order: the value
    // under test stands at index 1 and labels a failure.
    std::vector<std::string_view> arguments;
    // Naming a sequence does not change the layout, so the --identify rows expect the default 2
    // channels even for BLITS (5.1). The parser lets that pair through; whether the module offers
    // the sequence for the layout is settled later, when its dialog is asked.
    int32_t channels;
    std::string_view identifyAs;  // empty: none
};

// clang-format off
const NamedChoice kNamedChoices[] = {
    {{"--channels", "mono", "o"},                           1, ""},
    {{"--channels", "7.1", "o"},                            8, ""},
    {{"--channels", "8", "o"},                              8, ""},
    {{"--identify", "blits", "o"},                          2, "BLITS (5.1)"},
    {{"--identify", "BLITS", "o"},                          2, "BLITS (5.1)"},
    {{"--identify", "blits (5.1)", "o"},                    2, "BLITS (5.1)"},
    {{"--identify", "ebu-stereo-400", "o"},                 2, "EBU Stereo (400 Hz)"},
    {{"--identify", "EBU Stereo (1000 Hz)", "o"},           2, "EBU Stereo (1000 Hz)"},
    {{"--identify", "ebu-multichannel", "o"},               2, "EBU Multichannel (5.1)"},
};
// clang-format on

TEST(CommandLine, ShortAndDisplayNamesPickTheSameChoice) {
    for (const NamedChoice& c : kNamedChoices) {
        const RenderOptions options = ParseRender(c.arguments);
        EXPECT_EQ(options.channelCount, c.channels) << c.arguments[1];
        if (c.identifyAs.empty()) {
            // No identification means an unset optional, not one that holds an empty name.
            EXPECT_FALSE(options.dialog.identifyAs.has_value()) << c.arguments[1];
        } else {
            // Whatever spelling was typed, the stored value is the display name in its exact case:
            // "blits" and "blits (5.1)" both become "BLITS (5.1)".
            EXPECT_EQ(options.dialog.identifyAs, c.identifyAs) << c.arguments[1];
        }
    }
}

TEST(CommandLine, VerifyExpectsShortOrDisplayNames) {
    // verify stores the sequence's id, where render stores its display name, so the names are
    // checked here separately. The lambda returns only the id, and a refused name fails the test
    // through the UsageError it raises.
    const auto expect = [](std::string_view name) {
        return std::get<VerifyOptions>(Parse({"verify", "--expect", name, "f.wav"})).expect;
    };
    EXPECT_EQ(expect("blits"), barsandtone::lineup::SequenceId::kBlits);
    EXPECT_EQ(expect("BLITS (5.1)"), barsandtone::lineup::SequenceId::kBlits);
    EXPECT_EQ(expect("EBU Stereo (400 Hz)"), barsandtone::lineup::SequenceId::kEbuStereo400);
    EXPECT_EQ(expect("glits"), barsandtone::lineup::SequenceId::kGlits);
}

TEST(CommandLine, NearMissesOfNamedChoicesGetASuggestion) {
    // The misspelt value stands at index 2 of each row, after the command and the option.
    // "ycbcr8f" is one edit from ycbcr8 and two from ycbcr32f, and "s23" one from s24 and two from
    // s16, so these rows also check that the nearest name is the one suggested first.
    const std::pair<std::vector<std::string_view>, std::string_view> kMisses[] = {
        {{"render", "--pixel-format", "ycbcr8f", "o"}, "did you mean ycbcr8"},
        {{"render", "--sample-format", "s23", "o"}, "did you mean s24"},
        {{"leader", "--codec", "prores-h", "o.mov"}, "did you mean prores-hq?"},
        {{"verify", "--expect", "blts", "f.wav"}, "did you mean blits?"},
    };
    for (const auto& [arguments, part] : kMisses) {
        try {
            Parse(arguments);
            // ADD_FAILURE records the failure without leaving the function, so the remaining rows
            // still run; FAIL would end the test here.
            ADD_FAILURE() << arguments[2] << " accepted";
        } catch (const UsageError& error) {
            EXPECT_NE(std::string(error.what()).find(part), std::string::npos) << error.what();
        }
    }
}

// The names typed here are those of the formats' own documentation (the
// codecs FFmpeg names, the rates of the broadcast standards), not read from
// the tables under test.
TEST(CommandLine, HelpListsWhatTheTablesHold) {
    const std::string leader = UsageText("leader");
    for (const char* name : {"prores-hq",
                             "dnxhr-hqx",
                             "v210",
                             "ffv1",
                             ".mov",
                             ".mxf",
                             ".mkv",
                             "23.976",
                             "29.97",
                             "59.94",
                             "24000/1001",
                             "30000/1001",
                             "60000/1001",
                             "ycbcr32f",
                             "ycbcr8",
                             "blits",
                             "\"BLITS (5.1)\"",
                             "ebu-stereo-1000",
                             "--bars-seconds N",
                             "--black-seconds N"}) {
        // EXPECT rather than ASSERT, so that one run reports every name that the help lacks.
        EXPECT_NE(leader.find(name), std::string::npos) << name;
    }
    const std::string render = UsageText("render");
    for (const char* name : {"ycbcr32f or ycbcr8", "ebu-multichannel", "\"EBU Stereo (400 Hz)\"",
                             "mono, stereo, 5.1, 7.1", "--non-drop", "23.976, 24, 25"}) {
        EXPECT_NE(render.find(name), std::string::npos) << name;
    }
    // No line of a help text passes 80 columns.
    for (const std::string& text : {leader, render}) {
        // Walks the text line by line: end is the next newline and from the start of the line, so
        // end - from is the length without the newline. A line of exactly 80 passes and 81 fails.
        // The length counts bytes, so a character outside ASCII would weigh more than its one
        // column.
        std::size_t from = 0;
        for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
            EXPECT_LE(end - from, 80u) << text.substr(from, end - from);
        }
    }
}

// Every option that the clip's registration adds has its line in the help of
// each command that takes it: render and leader all of them, dialog those
// of the clip request.
TEST(CommandLine, EachCommandThatMakesAClipHelpsWithEachOfItsClipOptions) {
    // Runs a registration function on a throwaway command and returns the names of the options it
    // added. CLI11 binds options to the variables they fill, so the command and its options live
    // side by side here, and only copied strings leave the lambda.
    const auto registered = [](const auto& add) {
        CLI::App command;
        barsandtone::app::ClipOptions options;
        add(command, options);
        std::vector<std::string> names;
        for (const CLI::Option* option : command.get_options()) {
            // CLI::App adds --help to each command by itself, so it is not one of the clip's
            // options.
            if (option->get_name() != "--help") names.push_back(option->get_name());
        }
        return names;
    };
    const std::vector<std::string> clip = registered([](CLI::App& command, auto& options) {
        barsandtone::app::AddClipOptions(command, options);
    });
    const std::vector<std::string> request = registered([](CLI::App& command, auto& options) {
        barsandtone::app::AddClipRequestOptions(command, options);
    });
    // Read from the registration, not assumed: two of the options it holds.
    ASSERT_NE(std::find(clip.begin(), clip.end(), "--identify"), clip.end());
    // These two checks also guard the loop below: with an empty list it would test nothing and
    // pass. ASSERT stops the test before that can happen.
    ASSERT_NE(std::find(request.begin(), request.end(), "--sample-rate"), request.end());
    for (const auto& [command, names] :
         {std::pair{"render", clip}, std::pair{"leader", clip}, std::pair{"dialog", request}}) {
        const std::string help = UsageText(command);
        for (const std::string& name : names) {
            // The line break and two spaces in front, and the space behind, tie the match to a
            // whole name at the start of its own line. Without them --rate would be found inside
            // --sample-rate, or in a sentence that merely mentions it.
            EXPECT_NE(help.find("\n  " + name + " "), std::string::npos) << command << " " << name;
        }
    }
}

}  // namespace
