// The module's dialog end to end: the choices of render's options reaching the
// module through it, and the dialog as a window (`barsandtone dialog`,
// `render --dialog`).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "HostProgram.h"

namespace {

namespace fs = std::filesystem;

using hosttests::BadRequest;
using hosttests::DefaultsWithChannels;
using hosttests::ExpectBitIdentical;
using hosttests::ExpectBlockSizesAgree;
using hosttests::ExpectRefusal;
using hosttests::HostProgram;
using hosttests::ModuleSamples;
using hosttests::Outcome;
using hosttests::Picture;
using hosttests::ProbeWav;
using hosttests::ReadFile;
using hosttests::ReadPng;
using hosttests::ShellQuoted;
using hosttests::WavSamples;

// What the user chooses in the module's dialog, reaching the module through it.
using HostProgramDialog = HostProgram;

// The root mean square of one channel over [first, last) samples.
double Rms(const std::vector<float>& interleaved, int channels, int channel, int64_t first,
           int64_t last) {
    double squares = 0.0;
    for (int64_t i = first; i < last; ++i) {
        const double s = interleaved[static_cast<std::size_t>(i * channels + channel)];
        squares += s * s;
    }
    return std::sqrt(squares / static_cast<double>(last - first));
}

TEST_F(HostProgramDialog, TheChosenToneReachesTheModuleThroughTheDialog) {
    const Outcome outcome =
        Run({"render", "--frequency", "440", "--level", "-6", (mRoot / "clip").string()});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("440 Hz at -6.00 dBFS"), std::string::npos) << outcome.out;
    ToneSettings settings = DefaultsWithChannels(2);
    settings.frequency = 440.0f;
    // The dialog stores a level of v dB as 10^(v / 20) in single precision.
    settings.amplitude = std::pow(10.0f, -6.0f / 20.0f);
    const std::vector<float> samples = WavSamples(mRoot / "clip" / "audio.wav", mRoot);
    const std::vector<float> expected = ModuleSamples(settings, 240000, 1024, {0, 1});
    ExpectBitIdentical(samples, expected);
}

TEST_F(HostProgramDialog, EbuStereoSilencesTheLeftChannelFrom2_75To3Seconds) {
    const fs::path dir = Render("clip", {"--identify", "EBU Stereo (1000 Hz)"});
    const std::vector<float> samples = WavSamples(dir / "audio.wav", mRoot);
    ASSERT_EQ(samples.size(), 2u * 240000u);
    constexpr double kToneRms = 0.125 / 1.4142135623730951;
    EXPECT_NEAR(Rms(samples, 2, 0, 0, 132000), kToneRms, 1e-3);
    EXPECT_EQ(Rms(samples, 2, 0, 132000, 144000), 0.0);
    EXPECT_NEAR(Rms(samples, 2, 0, 144000, 240000), kToneRms, 1e-3);
    EXPECT_NEAR(Rms(samples, 2, 1, 0, 240000), kToneRms, 1e-3);
}

TEST_F(HostProgramDialog, BlitsSoundsTheFileChannelsOneByOneInTheirOrder) {
    const fs::path dir = Render("clip", {"--channels", "5.1", "--identify", "BLITS (5.1)"});
    EXPECT_EQ(ProbeWav(dir / "audio.wav").channelMask, "0x3F");
    const std::vector<float> samples = WavSamples(dir / "audio.wav", mRoot);
    ASSERT_EQ(samples.size(), 6u * 240000u);
    // The sequence names the module's channels L, R, C, LFE, Ls, Rs in turn,
    // the file's own order: file channel k alone from 0.8 k s for 0.6 s.
    for (int turn = 0; turn < 6; ++turn) {
        const int64_t first = turn * 38400;
        const int64_t last = first + 28800;
        for (int channel = 0; channel < 6; ++channel) {
            const double rms = Rms(samples, 6, channel, first, last);
            if (channel == turn) {
                EXPECT_GT(rms, 0.08) << "turn " << turn;
            } else {
                EXPECT_EQ(rms, 0.0) << "turn " << turn << ", channel " << channel;
            }
            EXPECT_EQ(Rms(samples, 6, channel, last, first + 38400), 0.0) << "gap " << turn;
        }
    }
}

TEST_F(HostProgramDialog, BlockSizesKeepTheSilencesOfAnIdentification) {
    // 3.5 s hold the first gap, 2.75 s to 3.0 s, and the tone on both sides.
    const std::vector<bool> silences = ExpectBlockSizesAgree(
        *this, {"--identify", "EBU Stereo (1000 Hz)", "--duration", "3.5"}, 0.125);
    EXPECT_GE(std::count(silences.begin(), silences.end(), true), 12000 - 2);
}

// clang-format off
const BadRequest kDialogRefusals[] = {
    {{"--identify", "BLITS (5.1)"}, 2, "offers no such identification format for this channel layout; it offers \"EBU Stereo (1000 Hz)\""},
    {{"--channels", "5.1", "--identify", "EBU Stereo (400 Hz)"}, 2, "it offers \"EBU Multichannel (5.1)\", \"BLITS (5.1)\""},
    {{"--channels", "1", "--frequency", "440"}, 2, "no settings dialog for this 1-channel clip"},
};
// clang-format on

class HostProgramDialogRefusal : public HostProgramDialog,
                                 public testing::WithParamInterface<BadRequest> {};

TEST_P(HostProgramDialogRefusal, SaysWhyAndLeavesNoFile) {
    ExpectRefusal(*this, GetParam());
}

INSTANTIATE_TEST_SUITE_P(DialogChoices, HostProgramDialogRefusal,
                         testing::ValuesIn(kDialogRefusals));

// The dialog as a window: drawn into a picture, and shown for a user at a
// real X server (Xvfb) whose keys xdotool types.
using HostProgramWindow = HostProgram;

// Unsets the variables that name a display for the length of a test; the
// programs it runs inherit that.
class NoDisplay {
  public:
    NoDisplay() {
        for (const char* name : kNames) {
            if (const char* value = std::getenv(name)) mSaved.emplace_back(name, value);
            unsetenv(name);
        }
    }
    ~NoDisplay() {
        for (const auto& [name, value] : mSaved) setenv(name.c_str(), value.c_str(), 1);
    }
    NoDisplay(const NoDisplay&) = delete;
    NoDisplay& operator=(const NoDisplay&) = delete;

  private:
    static constexpr const char* kNames[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    std::vector<std::pair<std::string, std::string>> mSaved;
};

TEST_F(HostProgramWindow, ScreenshotsOfBothLayoutsNeedNoDisplay) {
    const NoDisplay noDisplay;
    for (const char* layout : {"stereo", "5.1"}) {
        SCOPED_TRACE(layout);
        const fs::path file = mRoot / (std::string("dialog-") + layout + ".png");
        const Outcome outcome =
            Run({"dialog", "--screenshot", file.string(), "--channels", layout});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_NE(outcome.out.find("into " + file.string()), std::string::npos) << outcome.out;
        const Picture picture = ReadPng(file);
        EXPECT_GE(picture.width, 300);
        EXPECT_LE(picture.width, 2000);
        EXPECT_GE(picture.height, 150);
        EXPECT_LE(picture.height, 1500);
        // Not blank: the window's greys, and text dark against them.
        std::set<std::array<int, 3>> colours;
        int dark = 0;
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                const auto pixel = picture.At(x, y);
                colours.insert(pixel);
                if (pixel[0] + pixel[1] + pixel[2] < 3 * 64) ++dark;
            }
        }
        EXPECT_GE(colours.size(), 16u);
        EXPECT_GE(dark, 500);
    }
}

TEST_F(HostProgramWindow, AScreenshotThatCannotBeMadeSaysWhyAndLeavesNoFile) {
    const NoDisplay noDisplay;
    const fs::path file = mRoot / "new" / "dialog.png";
    const struct {
        std::vector<std::string> options;
        int exitCode;
        std::string messagePart;
    } cases[] = {
        {{"--channels", "4"}, 2, "no settings dialog for this 4-channel clip"},
        {{"--module", NO_SETTINGS_MODULE}, 1, "the module offers no settings"},
        {{"--module", "/nonexistent/module.so"}, 1, "cannot load module"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"dialog", "--screenshot", file.string()};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const Outcome outcome = Run(arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.messagePart;
        EXPECT_NE(outcome.err.find(c.messagePart), std::string::npos) << outcome.err;
        EXPECT_FALSE(fs::exists(mRoot / "new"));
    }
    // A name that says another format, and a folder that is not there.
    const Outcome jpeg = Run({"dialog", "--screenshot", (mRoot / "dialog.jpg").string()});
    EXPECT_EQ(jpeg.exitCode, 2);
    EXPECT_NE(jpeg.err.find("must end in .png: the picture is written as a PNG"), std::string::npos)
        << jpeg.err;
    EXPECT_FALSE(fs::exists(mRoot / "dialog.jpg"));
    const Outcome noFolder = Run({"dialog", "--screenshot", file.string()});
    EXPECT_EQ(noFolder.exitCode, 1);
    EXPECT_EQ(noFolder.err, "barsandtone: no such folder: " + (mRoot / "new").string() + "\n");
    EXPECT_FALSE(fs::exists(mRoot / "new"));
    const Outcome missing = Run({"dialog", "--channels", "5.1"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("dialog needs --screenshot FILE.png"), std::string::npos)
        << missing.err;
}

// Not even root's screenshot replaces a pipe or a device under its name.
TEST_F(HostProgramWindow, AScreenshotOverWhatIsNoRegularFileIsRefusedAndKept) {
    const NoDisplay noDisplay;
    const fs::path pipe = mRoot / "pipe.png";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::vector<std::pair<fs::path, fs::file_type>> planted = {{pipe, fs::file_type::fifo}};
    if (geteuid() == 0) {
        const fs::path null = mRoot / "null.png";
        ASSERT_EQ(mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
        planted.emplace_back(null, fs::file_type::character);
    }
    for (const auto& [file, type] : planted) {
        const Outcome outcome = Run({"dialog", "--screenshot", file.string()});
        EXPECT_EQ(outcome.exitCode, 1);
        const char* kind = type == fs::file_type::fifo ? "a named pipe" : "a character device";
        EXPECT_EQ(outcome.err,
                  "barsandtone: cannot replace " + file.string() + ": it is " + kind + "\n");
        EXPECT_EQ(fs::symlink_status(file).type(), type);
    }
}

TEST_F(HostProgramWindow, RenderWithTheDialogSaysWhenThereIsNoDisplay) {
    const NoDisplay noDisplay;
    const Outcome outcome = Run({"render", "--dialog", (mRoot / "new" / "clip").string()});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.err.find("needs a display to show its window"), std::string::npos)
        << outcome.err;
    EXPECT_FALSE(fs::exists(mRoot / "new"));
    const Outcome both =
        Run({"render", "--dialog", "--level", "-6", (mRoot / "new" / "clip").string()});
    EXPECT_EQ(both.exitCode, 2);
    EXPECT_NE(both.err.find("cannot be combined with --frequency, --level or --identify"),
              std::string::npos)
        << both.err;
}

// A platform on which no user sees the window, or one that Qt does not have,
// or a display that cannot be reached: --dialog says so in one line of its own
// (Qt's lines only with --verbose) and makes nothing.
TEST_F(HostProgramWindow, TheDialogRefusesAScreenNoUserCanSeeInOneLine) {
    const NoDisplay noDisplay;
    struct Case {
        const char* variable;
        const char* line;
    };
    const Case kCases[] = {
        {"QT_QPA_PLATFORM=offscreen",
         "Qt's \"offscreen\" platform (QT_QPA_PLATFORM) shows no window that a user could see"},
        {"QT_QPA_PLATFORM=minimal",
         "Qt's \"minimal\" platform (QT_QPA_PLATFORM) shows no window that a user could see"},
        {"QT_QPA_PLATFORM=nonsense", "Qt has no platform \"nonsense\" (named in QT_QPA_PLATFORM)"},
        {"DISPLAY=:97", "cannot open the display (DISPLAY=:97)"},
    };
    for (const Case& c : kCases) {
        for (const char* command : {"render", "leader"}) {
            SCOPED_TRACE(std::string(command) + " " + c.variable);
            const fs::path output =
                mRoot / "new" / (std::string(command) == "render" ? "clip" : "l.mov");
            // Bounded: a dialog that waits for a user who cannot see it must not hang the test.
            const Outcome outcome =
                hosttests::RunProgram("timeout",
                                      {"20", "env", c.variable, BARSANDTONE_PROGRAM, command,
                                       "--dialog", output.string()},
                                      mRoot);
            EXPECT_EQ(outcome.exitCode, 1);
            EXPECT_EQ(outcome.err.rfind(std::string("barsandtone: ") + c.line, 0), 0u)
                << outcome.err;
            EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
            EXPECT_FALSE(fs::exists(mRoot / "new"));
        }
    }
    const Outcome verbose = hosttests::RunProgram("env",
                                                  {"DISPLAY=:97", BARSANDTONE_PROGRAM, "render",
                                                   "--dialog", "--verbose", (mRoot / "c").string()},
                                                  mRoot);
    EXPECT_EQ(verbose.exitCode, 1);
    EXPECT_NE(verbose.err.find("barsandtone: Qt: "), std::string::npos) << verbose.err;
}

// Renders with --dialog on an X server of its own; once the dialog's window is
// up, xdotool carries out each of `keys` in turn ("key Return", "type 440").
// Bounded, so that a window that never comes cannot hang the test.
Outcome RenderUnderX(const HostProgram& program, const std::vector<std::string>& options,
                     const std::vector<std::string>& keys) {
    const fs::path out = program.Root() / "stdout.txt";
    const fs::path err = program.Root() / "stderr.txt";
    // The program's status goes through a file: xvfb-run ends with a status of
    // its own (5) when it cannot clean up its folder, as happens under load.
    const fs::path status = program.Root() / "status.txt";
    fs::remove(status);
    // Appended piece by piece: GCC 12 misreads chains of + on strings (-Wrestrict).
    std::string script = "timeout 60 ";
    script.append(ShellQuoted(BARSANDTONE_PROGRAM)).append(" render --dialog");
    for (const std::string& option : options) script.append(" ").append(ShellQuoted(option));
    script.append(" >").append(ShellQuoted(out.string()));
    script.append(" 2>").append(ShellQuoted(err.string()));
    script.append(" & program=$!; timeout 30 xdotool search --sync --onlyvisible --name ");
    script.append(ShellQuoted("Tone Settings")).append(" >/dev/null");
    for (const std::string& key : keys) script.append(" && xdotool ").append(key);
    script.append("; wait $program; echo $? >").append(ShellQuoted(status.string()));
    std::string command = "env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM xvfb-run -a sh -c ";
    command.append(ShellQuoted(script));
    if (std::system(command.c_str()) == -1) ADD_FAILURE() << "could not start xvfb-run";
    const std::string exitCode = ReadFile(status);
    EXPECT_FALSE(exitCode.empty()) << "xvfb-run did not run the program";
    return {exitCode.empty() ? -1 : std::stoi(exitCode), ReadFile(out), ReadFile(err)};
}

TEST_F(HostProgramWindow, RenderWithTheDialogTakesWhatTheUserTypesAndOk) {
    const fs::path dir = mRoot / "clip";
    // The window opens on "Steady Tones"; Tab goes to the frequency, whose
    // text is selected, and Enter presses OK.
    const Outcome outcome = RenderUnderX(*this, {"--duration", "0.5", dir.string()},
                                         {"key Tab", "type 440", "key Return"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("steady tone, 440 Hz at -12.04 dBFS"), std::string::npos)
        << outcome.out;
    ToneSettings settings = DefaultsWithChannels(2);
    settings.frequency = 440.0f;
    ExpectBitIdentical(WavSamples(dir / "audio.wav", mRoot),
                       ModuleSamples(settings, 24000, 1024, {0, 1}));
}

TEST_F(HostProgramWindow, RenderWithTheDialogCancelledRendersNothing) {
    const Outcome outcome =
        RenderUnderX(*this, {(mRoot / "new" / "clip").string()}, {"key Escape"});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.err.find("the settings dialog was cancelled"), std::string::npos)
        << outcome.err;
    EXPECT_FALSE(fs::exists(mRoot / "new"));
}

// The window destroyed from outside, as a window manager may (xdotool
// windowclose), is a Cancel; a display connection killed under the window
// (xdotool windowkill) ends the run with one line of the host's.
TEST_F(HostProgramWindow, AWindowClosedOrADisplayLostFromOutsideEndsTheRun) {
    const Outcome closed =
        RenderUnderX(*this, {(mRoot / "new" / "clip").string()},
                     {"search --onlyvisible --name 'Tone Settings' windowclose"});
    EXPECT_EQ(closed.exitCode, 1);
    EXPECT_EQ(closed.err, "barsandtone: the settings dialog was cancelled; nothing was made\n");
    EXPECT_FALSE(fs::exists(mRoot / "new"));
    const Outcome lost = RenderUnderX(*this, {(mRoot / "new" / "clip").string()},
                                      {"search --onlyvisible --name 'Tone Settings' windowkill"});
    EXPECT_EQ(lost.exitCode, 1);
    EXPECT_EQ(lost.err, "barsandtone: the connection to the display was lost; nothing was made\n");
    EXPECT_FALSE(fs::exists(mRoot / "new"));
}

}  // namespace
