// barsandtone verify end to end: recordings made from the module's renders by
// outside tools (sox, ffmpeg) that do to them what a chain does, each checked
// against the report's JSON as jq reads it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "OutsideTools.h"

namespace {

namespace fs = std::filesystem;

using hosttests::Outcome;
using hosttests::ReadFile;
using hosttests::Shell;
using hosttests::ShellQuoted;

const std::string kProgram = ShellQuoted(BARSANDTONE_PROGRAM);

// Every scalar of a JSON document as jq spells its path: "channels.0.carries".
std::map<std::string, std::string> JsonLeaves(const std::string& json, const fs::path& folder) {
    std::ofstream(folder / "report.json") << json;
    const Outcome jq = Shell(
        "jq -r 'paths(type != \"object\" and type != \"array\") as $p | "
        "\"\\($p | map(tostring) | join(\".\"))=\\(getpath($p))\"' report.json",
        folder);
    EXPECT_EQ(jq.exitCode, 0) << jq.err << json;
    std::map<std::string, std::string> leaves;
    std::istringstream lines(jq.out);
    for (std::string line; std::getline(lines, line);) {
        const auto at = line.find('=');
        leaves[line.substr(0, at)] = line.substr(at + 1);
    }
    return leaves;
}

// The renders the cases start from, made once for the whole suite.
struct Source {
    const char* name;
    const char* options;
};

// clang-format off
const Source kSources[] = {
    {"ebu-stereo-1000",  "--identify 'EBU Stereo (1000 Hz)' --duration 6.5"},
    {"ebu-stereo-400",   "--identify 'EBU Stereo (400 Hz)' --duration 6.5"},
    {"ebu-multichannel", "--channels 5.1 --identify 'EBU Multichannel (5.1)' --duration 13"},
    {"blits",            "--channels 5.1 --identify 'BLITS (5.1)' --duration 14"},
    {"steady",           "--duration 3"},
    {"ebu-stereo-30",    "--identify 'EBU Stereo (1000 Hz)' --duration 30"},
    {"ebu-stereo-60",    "--identify 'EBU Stereo (1000 Hz)' --duration 60"},
    {"blits-60",         "--channels 5.1 --identify 'BLITS (5.1)' --duration 60"},
    {"blits-default",    "--channels 5.1 --identify 'BLITS (5.1)'"},
};
// clang-format on

// The renders, made on first use and removed when the program ends.
class Renders {
  public:
    static const fs::path& Folder() {
        static const Renders renders;
        return renders.mFolder;
    }

  private:
    Renders()
        : mFolder(fs::path(testing::TempDir()) /
                  ("barsandtone-" + std::to_string(getpid()) + "-VerifyProgram")) {
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
        for (const Source& source : kSources) {
            const Outcome render = Shell(
                kProgram + " render --frame-size 64x36 --waveform-size 64x16 " + source.options +
                    " render && mv render/audio.wav " + source.name + ".wav && rm -r render",
                mFolder);
            EXPECT_EQ(render.exitCode, 0) << render.err;
        }
    }
    ~Renders() { fs::remove_all(mFolder); }

    fs::path mFolder;
};

class VerifyProgram : public testing::Test {
  protected:
    void SetUp() override { sFolder = Renders::Folder(); }

    static inline fs::path sFolder;
};

// A value of the report near what it should be.
struct Near {
    std::string path;
    double value;
    double tolerance;
};

struct VerifyCase {
    const char* name;
    const char* source;  // a render of kSources, or "" for a recording made from nothing
    std::string make;    // shell commands that make {out} from {in}; "" takes the render as it is
    const char* output;  // the recording's file name
    std::vector<std::string> options;
    const char* sequence;
    std::vector<std::string> carries;        // per file channel; "null" for none
    std::vector<std::string> polarities;     // per file channel; "null" for none
    std::vector<std::string> problems;       // their kinds, in the report's order
    std::string cycleStart;                  // "null", a sample index, or "" not to check
    bool exact = false;                      // levels within 0.01 dB, frequencies within 0.01 Hz
    std::vector<Near> near = {};             // also problems' channels and times, the section
    std::vector<std::string> expected = {};  // per file channel, the layout's name; {}: not checked
};

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

const std::vector<std::string> k51 = {"L", "R", "C", "LFE", "Ls", "Rs"};
const std::vector<std::string> kStereo = {"L", "R"};
const std::vector<std::string> kUpright6(6, "normal");
// R of EBU stereo never breaks: its polarity is not known, only its phase.
const std::vector<std::string> kUpright2 = {"normal", "null"};
const std::vector<std::string> kBothUpright(2, "normal");
// The LFE of EBU multichannel never breaks either.
const std::vector<std::string> kUprightEbu51 = {"normal", "normal", "normal",
                                                "null",   "normal", "normal"};

// GLITS as its description gives it, in pieces of 0.25 s (250 whole periods,
// so the tone runs on in phase): L breaks once; from 0.25 s later R twice,
// 0.25 s apart; then both to the end of the 4 s cycle. Two cycles.
const char* const kMakeGlits =
    "sox -n -r 48000 -b 24 -c 2 b.wav synth 0.25 sine 1000 gain -18 && "
    "sox b.wav a.wav remix 0 2 && sox b.wav c.wav remix 1 0 && "
    "sox -n -r 48000 -b 24 -c 2 d.wav synth 2.75 sine 1000 gain -18 && "
    "sox a.wav b.wav c.wav b.wav c.wav d.wav a.wav b.wav c.wav b.wav c.wav d.wav {out}";

// BLITS from another generator: the module's render with its LFE channel
// remade by sox, the burst at 82.5 Hz.
const char* const kMakeBlits825 =
    "sox -n -r 48000 -c 1 -b 32 -e float s1.wav trim 0 2.4 && "
    "sox -n -r 48000 -c 1 -b 32 -e float s2.wav trim 0 7.2 && "
    "sox -n -r 48000 -c 1 -b 32 -e float s3.wav trim 0 0.8 && "
    "sox -n -r 48000 -c 1 -b 32 -e float burst.wav synth 0.6 sine 82.5 vol 0.125 && "
    "sox -n -r 48000 -c 1 -b 32 -e float high.wav synth 3 sine 2000 vol 0.0625 && "
    "sox s1.wav burst.wav s2.wav high.wav s3.wav lfe.wav && "
    "sox -M {in} lfe.wav {out} remix 1 2 3 7 5 6";

// A 5.1 render as six mono tracks of an MXF file with a picture, as broadcast MXF carries it.
const char* const kMakeSixTrackMxf =
    "ffmpeg -v error -f lavfi -i color=black:s=64x36:d=14 -i {in} -filter_complex "
    "'[1:a]channelsplit=channel_layout=5.1[a][b][c][d][e][f]' -map 0:v -map '[a]' -map '[b]' -map "
    "'[c]' "
    "-map '[d]' -map '[e]' -map '[f]' -c:v mpeg2video -c:a pcm_s24le {out}";

// White noise peaking at -70 dBFS under the whole render (-40 dB under its
// quietest tone, BLITS's 2 kHz, as THD+N), then 6 dB less of both.
const char* const kMakeNoisyAndQuieter =
    "sox -n -r 48000 -b 32 -e float -c 6 noise.wav synth 14 whitenoise gain -70 && "
    "sox -m -v 1 {in} -v 1 noise.wav {out} gain -6";

// clang-format off
const VerifyCase kCases[] = {
    {"CleanEbuStereo1000", "ebu-stereo-1000", "", "clip.wav", {}, "ebu-stereo-1000", kStereo, kUpright2, {}, "0", true},
    {"CleanEbuStereo400", "ebu-stereo-400", "", "clip.wav", {}, "ebu-stereo-400", kStereo, kUpright2, {}, "0", true},
    {"CleanEbuMultichannel", "ebu-multichannel", "", "clip.wav", {}, "ebu-multichannel", k51, kUprightEbu51, {}, "0", true},
    {"CleanBlits", "blits", "", "clip.wav", {}, "blits", k51, kUpright6, {}, "0", true},
    {"SteadyTone", "steady", "", "clip.wav", {"--nominal-level", "-12.04"}, "steady-tone", {"null", "null"}, {"null", "null"}, {}, "null", false,
     {{"channels.0.frequencyHz", 1000.0, 0.01}, {"channels.1.levelDbfs", -12.04, 0.01}}},
    {"SurroundsSwapped", "blits", "sox {in} {out} remix 1 2 3 4 6 5", "clip.wav", {}, "blits",
     {"L", "R", "C", "LFE", "Rs", "Ls"}, kUpright6, {"routing", "routing"}, "0"},
    {"CentreAndLfeSwapped", "ebu-multichannel", "sox {in} {out} remix 1 2 4 3 5 6", "clip.wav", {}, "ebu-multichannel",
     {"L", "R", "LFE", "C", "Ls", "Rs"}, {"normal", "normal", "null", "normal", "normal", "normal"}, {"routing", "routing"}, "0"},
    {"RightInverted", "ebu-multichannel", "sox {in} {out} remix 1 2v-1 3 4 5 6", "clip.wav", {}, "ebu-multichannel",
     k51, {"normal", "inverted", "normal", "null", "normal", "normal"}, {"inverted"}, "0"},
    // L's breaks show it inverted; R, in phase with L, is only known to be that.
    {"WholeFileInverted", "ebu-stereo-1000", "sox {in} {out} vol -1", "clip.wav", {}, "ebu-stereo-1000",
     kStereo, {"inverted", "null"}, {"inverted"}, "0", false, {{"channels.1.phaseDegrees", 0.0, 1.0}}},
    {"SurroundLeftMissing", "blits", "sox {in} {out} remix 1 2 3 4 0 6", "clip.wav", {}, "blits",
     {"L", "R", "C", "LFE", "null", "Rs"}, {"normal", "normal", "normal", "normal", "null", "normal"}, {"missing"}, "0"},
    {"LeftDuplicated", "ebu-stereo-1000", "sox {in} {out} remix 1 1", "clip.wav", {}, "ebu-stereo-1000",
     {"L", "L"}, kBothUpright, {"routing", "missing", "duplicate"}, "0"},
    {"LeftThreeDbLow", "ebu-stereo-1000", "sox {in} {out} remix 1v0.70794578 2", "clip.wav", {}, "ebu-stereo-1000",
     kStereo, kUpright2, {"level"}, "0", false, {{"channels.0.levelErrorDb", -3.06, 0.01}}},
    {"RightDelayedFiveSamples", "ebu-multichannel", "sox {in} {out} delay 0 5s", "clip.wav", {}, "ebu-multichannel",
     k51, kUprightEbu51, {"delay"}, "0", false, {{"channels.1.delaySamples", 5.0, 0.1}, {"channels.2.delaySamples", 0.0, 0.1}}},
    // 3 samples of 400 Hz at 48 kHz: -360 * 3 / 120 = -9 degrees, within the 10 allowed.
    {"RightDelayedByFfmpeg", "ebu-stereo-400", "ffmpeg -v error -i {in} -af 'adelay=0S|3S' -c:a pcm_f32le {out}", "clip.wav", {},
     "ebu-stereo-400", kStereo, kUpright2, {}, "0", false, {{"channels.1.phaseDegrees", -9.0, 1.0}}},
    {"ResampledTo44100", "blits", "sox {in} {out} rate 44100", "clip.wav", {}, "blits", k51, kUpright6, {}, "0"},
    {"SwappedAndResampledByFfmpeg", "ebu-stereo-1000",
     "ffmpeg -v error -i {in} -af 'pan=stereo|c0=c1|c1=c0,aresample=44100' -c:a pcm_s24le {out}", "clip.wav", {},
     "ebu-stereo-1000", {"R", "L"}, {"null", "normal"}, {"routing", "routing"}, ""},
    {"StartsMidCycle", "ebu-stereo-1000", "sox {in} {out} trim 1.234", "clip.wav", {}, "ebu-stereo-1000",
     kStereo, kUpright2, {}, "84768", true},
    {"ShorterThanACycle", "blits", "sox {in} {out} trim 0 8", "clip.wav", {}, "blits",
     k51, {"normal", "normal", "normal", "null", "normal", "normal"}, {}, "null", false, {{"confidence", 0.6, 0.05}}},
    {"NoisyAndQuieter", "blits", kMakeNoisyAndQuieter,
     "clip.wav", {"--level-tolerance", "7"}, "blits", k51, kUpright6, {}, "0", false,
     {{"channels.0.levelErrorDb", -6.06, 0.02}, {"channels.4.frequencyHz", 660.0, 0.01}}},
    {"Glits", "", kMakeGlits, "clip.wav", {}, "glits", kStereo, kBothUpright, {}, "0", false,
     {{"channels.0.levelDbfs", -18.0, 0.01}, {"channels.1.frequencyHz", 1000.0, 0.01}}},
    {"Blits825", "blits", kMakeBlits825, "clip.wav", {}, "blits-82.5", k51, kUpright6, {}, "0", false,
     {{"channels.3.frequencyHz", 82.5, 0.01}}},
    {"ModuleOrderWithItsLayout", "blits", "sox {in} {out} remix 1 2 5 6 3 4", "clip.wav",
     {"--layout", "L,R,Ls,Rs,C,LFE"}, "blits", {"L", "R", "Ls", "Rs", "C", "LFE"}, kUpright6, {}, "0"},
    {"ModuleOrderReadByTheMask", "blits", "sox {in} {out} remix 1 2 5 6 3 4", "clip.wav", {}, "blits",
     {"L", "R", "Ls", "Rs", "C", "LFE"}, kUpright6, {"routing", "routing", "routing", "routing"}, "0"},
    {"SideSurroundsReadByTheMask", "blits", "ffmpeg -v error -i {in} -af 'channelmap=channel_layout=5.1(side)' -c:a pcm_s24le {out}",
     "clip.wav", {}, "blits", k51, kUpright6, {}, "0"},
    {"UnknownNoise", "", "sox -n -r 48000 -c 2 {out} synth 3 whitenoise vol 0.5", "clip.wav", {}, "unknown",
     {"null", "null"}, {"null", "null"}, {"sequence"}, "null"},
    {"Flac", "ebu-stereo-400", "sox {in} -b 24 {out}", "clip.flac", {}, "ebu-stereo-400", kStereo, kUpright2, {}, "0", true},
    // Broadcast MXF: one mono track a channel, beside the picture.
    {"SixMonoTracksOfAnMxf", "blits", kMakeSixTrackMxf, "clip.mxf", {}, "blits", k51, kUpright6, {}, "0", true,
     {{"streams.0", 1, 0}, {"streams.5", 6, 0}}, k51},
    {"TracksPickedInAnotherOrder", "blits", kMakeSixTrackMxf, "clip.mxf", {"--track", "1,2,3,4,6,5"}, "blits",
     {"L", "R", "C", "LFE", "Rs", "Ls"}, kUpright6, {"routing", "routing"}, "0", false, {{"streams.4", 6, 0}}, k51},
    // Stereo fold-downs by ITU-R BS.775: Lo = L + 0.7071 C + 0.7071 Ls, Ro likewise.
    {"BlitsFoldedDown", "blits", "sox {in} {out} remix 1v1,3v0.7071,5v0.7071 2v1,3v0.7071,6v0.7071", "clip.wav", {},
     "blits-downmix", {"Lo", "Ro"}, kBothUpright, {}, "0", true},
    {"BlitsFoldedDownSidesSwapped", "blits", "sox {in} {out} remix 2v1,3v0.7071,6v0.7071 1v1,3v0.7071,5v0.7071",
     "clip.wav", {}, "blits-downmix", {"Ro", "Lo"}, kBothUpright, {"routing", "routing"}, "0"},
    {"EbuMultichannelFoldedDown", "ebu-multichannel", "sox {in} {out} remix 1v1,3v0.7071,5v0.7071 2v1,3v0.7071,6v0.7071",
     "clip.wav", {}, "ebu-multichannel-downmix", {"Lo", "Ro"}, kBothUpright, {}, "0", true},
    {"VideoFileAudio", "blits", "ffmpeg -v error -i {in} -c:a pcm_s24le {out}", "clip.mov", {}, "blits",
     k51, kUpright6, {}, "0", true, {}, k51},

    // What real chains bring back. The section's sample counts are those the
    // sox commands cut and paste at.
    {"ProgrammeAfterTheTone", "ebu-stereo-30",
     "sox -n -r 48000 -c 2 -b 32 -e float s.wav trim 0 2 && sox -n -r 48000 -c 2 -b 32 -e float p.wav synth 10 pinknoise vol 0.3 && sox {in} s.wav p.wav {out}",
     "clip.wav", {}, "ebu-stereo-1000", kStereo, kUpright2, {}, "0", true,
     {{"section.startSample", 0, 1}, {"section.endSample", 1440000, 1}, {"section.endSeconds", 30.0, 0.001}}},
    // Programme straight after the tone: the end is placed to the tone's last fitted blocks.
    {"MidCycleStartThenProgramme", "ebu-stereo-30",
     "sox {in} t.wav trim 1.234 && sox -n -r 48000 -c 2 -b 32 -e float p.wav synth 60 pinknoise vol 0.3 && sox t.wav p.wav {out}",
     "clip.wav", {}, "ebu-stereo-1000", kStereo, kUpright2, {}, "84768", true,
     {{"section.startSample", 0, 1}, {"section.endSeconds", 28.766, 0.1}}},
    {"SlateSilenceBefore", "ebu-stereo-30", "sox -n -r 48000 -c 2 -b 24 s.wav trim 0 2 && sox s.wav {in} {out}",
     "clip.wav", {}, "ebu-stereo-1000", kStereo, kUpright2, {}, "96000", true,
     {{"section.startSample", 96000, 1}, {"section.endSample", 1536000, 1}}},
    {"AfterALongSlate", "blits",
     "sox -n -r 48000 -c 6 -b 24 s.wav trim 0 45 && sox -n -r 48000 -c 6 -b 24 p.wav synth 3 pinknoise vol 0.2 && sox s.wav p.wav s.wav {in} {out}",
     "clip.wav", {}, "blits", k51, kUpright6, {}, "4464000", true, {{"section.startSample", 4464000, 1}}},
    // R of EBU stereo never breaks: a delay is a phase of -360 * delay / 48 degrees.
    {"RightTwelveSamplesLate", "ebu-stereo-30", "sox {in} {out} delay 0 12s", "clip.wav", {}, "ebu-stereo-1000",
     kStereo, kUpright2, {"phase"}, "0", false, {{"channels.1.phaseDegrees", -90.0, 1.0}, {"problems.0.channels.0", 1, 0}}},
    {"RightFourteenSamplesLate", "ebu-stereo-30", "sox {in} {out} delay 0 14s", "clip.wav", {}, "ebu-stereo-1000",
     kStereo, kUpright2, {"phase"}, "0", false, {{"channels.1.phaseDegrees", -105.0, 1.0}}},
    {"RightThirtySamplesLate", "ebu-stereo-30", "sox {in} {out} delay 0 30s", "clip.wav", {}, "ebu-stereo-1000",
     kStereo, kUpright2, {"phase"}, "0", false, {{"channels.1.phaseDegrees", 135.0, 1.0}}},
    // 20.3 ms is 974 samples, 20 periods and 14; R starts 20 ms after L, a dropout of its own.
    {"RightTwentyMillisecondsLate", "ebu-stereo-30", "sox {in} {out} delay 0 0.0203", "clip.wav", {}, "ebu-stereo-1000",
     kStereo, kUpright2, {"dropout", "phase"}, "0", false,
     {{"channels.1.phaseDegrees", -105.0, 1.0}, {"problems.0.channels.0", 1, 0}, {"problems.0.atSeconds", 0.0, 0.01}}},
    {"RightSilentAfterThirtySeconds", "ebu-stereo-60",
     "sox {in} a.wav trim 0 30 && sox {in} b.wav trim 30 remix 1 0 && sox a.wav b.wav {out}", "clip.wav", {},
     "ebu-stereo-1000", kStereo, kUpright2, {"dropout"}, "0", false,
     {{"problems.0.channels.0", 1, 0}, {"problems.0.atSeconds", 30.0, 0.1}}},
    // Tone and then nothing: the silence lies outside the line-up section.
    {"ToneThenLongSilence", "ebu-stereo-30", "sox -n -r 48000 -c 2 -b 24 s.wav trim 0 270 && sox {in} s.wav {out}",
     "clip.wav", {}, "ebu-stereo-1000", kStereo, kUpright2, {}, "0", false, {{"section.endSample", 1440000, 1}}},
    {"RightTurnsOverAfterThirtySeconds", "ebu-stereo-60",
     "sox {in} a.wav trim 0 30 && sox {in} b.wav trim 30 remix 1 2v-1 && sox a.wav b.wav {out}", "clip.wav", {},
     "ebu-stereo-1000", kStereo, kUpright2, {"change"}, "0", false,
     {{"problems.0.channels.0", 1, 0}, {"problems.0.atSeconds", 30.0, 0.1}}},
    {"BothChannelsDropOutForFiveSeconds", "ebu-stereo-60",
     "sox {in} a.wav trim 0 20 && sox {in} b.wav trim 25 && sox -n -r 48000 -c 2 -b 32 -e float s.wav trim 0 5 && sox a.wav s.wav b.wav {out}",
     "clip.wav", {}, "ebu-stereo-1000", kStereo, kUpright2, {"dropout"}, "0", false,
     {{"problems.0.channels.0", 0, 0}, {"problems.0.channels.1", 1, 0}, {"problems.0.atSeconds", 20.0, 0.1}}},
    {"SurroundsSwapAfterThirtySeconds", "blits-60",
     "sox {in} a.wav trim 0 30 && sox {in} b.wav trim 30 remix 1 2 3 4 6 5 && sox a.wav b.wav {out}", "clip.wav", {},
     "blits", k51, kUpright6, {"change"}, "0", false,
     {{"problems.0.channels.0", 4, 0}, {"problems.0.channels.1", 5, 0}, {"problems.0.atSeconds", 30.0, 0.1}}},
    // Rs sounds next at 26.8 + 4.0 s.
    {"RsSilentForTheSecondHalf", "blits-60",
     "sox {in} a.wav trim 0 30 && sox {in} b.wav trim 30 remix 1 2 3 4 5 0 && sox a.wav b.wav {out}", "clip.wav", {},
     "blits", k51, kUpright6, {"dropout"}, "0", false, {{"problems.0.channels.0", 5, 0}, {"problems.0.atSeconds", 30.8, 0.1}}},
    // 0.01 is -40 dBFS, beyond the -60 allowed.
    {"DcOffsetUnderTheTone", "ebu-stereo-30", "sox {in} {out} dcshift 0.01", "clip.wav", {}, "ebu-stereo-1000", kStereo,
     kUpright2, {"dc", "dc"}, "0", false, {{"channels.0.dcOffset", 0.01, 0.0001}, {"problems.1.channels.0", 1, 0}}},
    {"DirectCurrentOnly", "", "sox -n -r 48000 -c 1 {out} synth 10 sine 0 vol 0 dcshift 0.5", "clip.wav", {}, "unknown",
     {"null"}, {"null"}, {"sequence"}, "null"},
    {"ToneAtItsOwnSampleRate", "", "sox -n -r 1000 -c 1 {out} synth 10 sine 1000 vol 0.5", "clip.wav", {}, "unknown",
     {"null"}, {"null"}, {"sequence"}, "null"},
    {"SteadyToneAtMinus80", "", "sox -n -r 48000 -c 2 {out} synth 10 sine 1000 gain -80", "clip.wav", {}, "unknown",
     {"null", "null"}, {"null", "null"}, {"sequence"}, "null"},
    {"SteadyToneAtMinus20", "", "sox -n -r 48000 -c 2 {out} synth 10 sine 1000 gain -20", "clip.wav", {}, "steady-tone",
     {"null", "null"}, {"null", "null"}, {"level", "level"}, "null", false, {{"channels.0.levelErrorDb", -2.0, 0.01}}},
    // A square wave's fundamental is 4/pi of its peak, +2.10 dB; its harmonics -6.3 dB of it.
    {"SquareWave", "", "sox -n -r 48000 -c 2 {out} synth 10 square 1000 gain -18", "clip.wav", {}, "steady-tone",
     {"null", "null"}, {"null", "null"}, {"level", "level", "distortion"}, "null", false,
     {{"channels.0.levelErrorDb", 2.10, 0.05}, {"channels.0.thdPlusNoiseDb", -6.3, 0.3}}},
    // A triangle's fundamental is 8/pi^2 of its peak, -1.82 dB.
    {"TriangleWave", "", "sox -n -r 48000 -c 2 {out} synth 10 triangle 1000 gain -18", "clip.wav", {}, "steady-tone",
     {"null", "null"}, {"null", "null"}, {"level", "level", "distortion"}, "null", false,
     {{"channels.0.levelErrorDb", -1.82, 0.05}}},
    // Hum 6 dB under the tone: THD+N of -6 dB.
    {"HumUnderTheTone", "",
     "sox -n -r 48000 -c 2 a.wav synth 10 sine 1000 gain -18 && sox -n -r 48000 -c 2 b.wav synth 10 sine 60 gain -24 && sox -m -v 1 a.wav -v 1 b.wav {out}",
     "clip.wav", {}, "steady-tone", {"null", "null"}, {"null", "null"}, {"distortion"}, "null", false,
     {{"channels.0.thdPlusNoiseDb", -6.0, 0.5}, {"problems.0.channels.1", 1, 0}}},
    {"LevelFallsHalfway", "",
     "sox -n -r 48000 -c 2 a.wav synth 10 sine 1000 gain -18 && sox -n -r 48000 -c 2 b.wav synth 10 sine 1000 gain -30 && sox a.wav b.wav {out}",
     "clip.wav", {}, "steady-tone", {"null", "null"}, {"null", "null"}, {"level", "level", "change"}, "null", false,
     {{"problems.2.atSeconds", 10.0, 0.1}, {"problems.2.channels.1", 1, 0}}},
    {"FrequencyMovesHalfway", "",
     "sox -n -r 48000 -c 2 a.wav synth 10 sine 1000 gain -18 && sox -n -r 48000 -c 2 b.wav synth 10 sine 1100 gain -18 && sox a.wav b.wav {out}",
     "clip.wav", {}, "unknown", {"null", "null"}, {"null", "null"}, {"sequence"}, "null"},
    {"BlitsRightMuted", "blits", "sox {in} {out} remix 1 0 3 4 5 6", "clip.wav", {}, "blits",
     {"L", "null", "C", "LFE", "Ls", "Rs"}, {"normal", "null", "normal", "normal", "normal", "normal"}, {"missing"}, "0", false,
     {{"problems.0.channels.0", 1, 0}}},
    {"BlitsRightCarriesCentre", "blits", "sox {in} {out} remix 1 3 3 4 5 6", "clip.wav", {}, "blits",
     {"L", "C", "C", "LFE", "Ls", "Rs"}, kUpright6, {"routing", "missing", "duplicate"}, "0", false,
     {{"problems.0.channels.0", 1, 0}, {"problems.1.channels.0", 1, 0}, {"problems.2.channels.0", 1, 0}, {"problems.2.channels.1", 2, 0}}},
    {"BlitsRightCarriesLeft", "blits", "sox {in} {out} remix 1 1 3 4 5 6", "clip.wav", {}, "blits",
     {"L", "L", "C", "LFE", "Ls", "Rs"}, kUpright6, {"routing", "missing", "duplicate"}, "0", false,
     {{"problems.0.channels.0", 1, 0}, {"problems.1.channels.0", 1, 0}}},
    // AAC keeps the LFE below 120 Hz: its share of the 2 kHz is gone, and with it what tells its polarity.
    {"BlitsThroughAac", "blits", "ffmpeg -v error -i {in} -c:a aac -b:a 256k {out}", "clip.m4a", {}, "blits",
     k51, {"normal", "normal", "normal", "null", "normal", "normal"}, {}, "0", false,
     {{"channels.3.frequencyHz", 88.5, 0.05}, {"channels.3.levelDbfs", -18.06, 0.1}}},
    // Shorter than a cycle: the LFE's burst has only its edges, not its polarity.
    {"DefaultLengthBlits", "blits-default", "", "clip.wav", {}, "blits", k51,
     {"normal", "normal", "normal", "null", "normal", "normal"}, {}, "null", false,
     {{"confidence", 5.0 / 13.4, 0.02}, {"channels.3.frequencyHz", 88.5, 0.01}, {"channels.5.levelErrorDb", -0.06, 0.01},
      {"channels.5.delaySamples", 0.0, 0.1}}},
    {"BlitsRightOneSampleLate", "blits", "sox {in} {out} delay 0 1s", "clip.wav", {}, "blits", k51, kUpright6,
     {"delay"}, "0", false, {{"channels.1.delaySamples", 1.0, 0.1}, {"problems.0.channels.0", 1, 0}}},
    // Labelled 48024 Hz: 0.05 % slow, the cycle 13.4 * 48000 / 48024 = 13.3933 s, 6.7 ms short.
    {"ClockFiveHundredthsOfAPerCentOff", "ebu-stereo-30",
     "sox {in} -t f32 - | sox -t f32 -r 48024 -c 2 - {out}", "clip.wav", {}, "ebu-stereo-1000", kStereo, kUpright2,
     {"timing"}, "", false, {{"cycleSeconds", 2.9985, 0.0001}}},
    // Labelled 48096 Hz: 0.2 % fast, 1002 Hz.
    {"ClockATwoTenthsOfAPerCentOff", "ebu-stereo-30",
     "sox {in} -t f32 - | sox -t f32 -r 48096 -c 2 - {out}", "clip.wav", {}, "ebu-stereo-1000", kStereo, kUpright2,
     {"frequency", "frequency", "timing"}, "", false, {{"channels.0.frequencyHz", 1002.0, 0.01}}},
    // One cycle of BLITS through a clock 0.2 % off: its edges, located on the nominal
    // tone, still tell delays and polarity right.
    {"BlitsClockATwoTenthsOfAPerCentOff", "blits",
     "sox {in} -t f32 - | sox -t f32 -r 48096 -c 6 - {out}", "clip.wav", {}, "blits", k51, kUpright6,
     {"frequency", "frequency", "frequency", "frequency", "frequency", "frequency", "timing"}, "", false,
     {{"channels.2.delaySamples", 0.0, 0.5}, {"channels.2.frequencyHz", 1322.64, 0.01}}},
};
// clang-format on

void PrintTo(const VerifyCase& k, std::ostream* out) {
    *out << k.name;
}

// A case's recording made and verified.
struct CaseRun {
    Outcome made;
    Outcome verify;
    Outcome verifyOnOneThread;
};

// Makes and verifies every case at once, a few at a time: each is a few
// processes of its own, and the checks then read what they left.
std::map<std::string, CaseRun> RunCases() {
    const fs::path& renders = Renders::Folder();
    std::map<std::string, CaseRun> runs;
    for (const VerifyCase& k : kCases) runs[k.name];
    std::atomic<std::size_t> next = 0;
    auto work = [&] {
        for (std::size_t i; (i = next++) < std::size(kCases);) {
            const VerifyCase& k = kCases[i];
            CaseRun& run = runs.at(k.name);
            const fs::path folder = renders / k.name;
            fs::create_directories(folder);
            const std::string in = (renders / (std::string(k.source) + ".wav")).string();
            const std::string out = (folder / k.output).string();
            const std::string make = k.make.empty() ? "cp {in} {out}" : k.make;
            run.made =
                Shell(Replaced(Replaced(make, "{in}", ShellQuoted(in)), "{out}", ShellQuoted(out)),
                      folder);
            if (run.made.exitCode != 0) continue;
            std::string command = kProgram + " verify --json";
            for (const std::string& option : k.options)
                command.append(" ").append(ShellQuoted(option));
            run.verify = Shell(command + " " + ShellQuoted(out), folder);
            run.verifyOnOneThread = Shell(
                "BARSANDTONE_VERIFY_ONE_THREAD=1 " + command + " " + ShellQuoted(out), folder);
        }
    };
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < std::clamp(std::thread::hardware_concurrency(), 1u, 4u); ++w)
        workers.emplace_back(work);
    for (std::thread& worker : workers) worker.join();
    return runs;
}

class VerifyCases : public VerifyProgram, public testing::WithParamInterface<VerifyCase> {
  public:
    static void SetUpTestSuite() { sRuns = RunCases(); }

  protected:
    static inline std::map<std::string, CaseRun> sRuns;
};

TEST_P(VerifyCases, ReportTheSequenceChannelsProblemsAndVerdict) {
    const VerifyCase& k = GetParam();
    const fs::path folder = sFolder / k.name;
    const CaseRun& run = sRuns.at(k.name);
    ASSERT_EQ(run.made.exitCode, 0) << run.made.err;
    const Outcome& verify = run.verify;
    const bool pass = k.problems.empty();
    EXPECT_EQ(verify.exitCode, pass ? 0 : 3) << verify.err << verify.out;
    EXPECT_EQ(verify.err, "");
    std::map<std::string, std::string> report = JsonLeaves(verify.out, folder);
    EXPECT_EQ(report["sequence"], k.sequence);
    EXPECT_EQ(report["verdict"], pass ? "pass" : "fail");
    for (std::size_t c = 0; c < k.carries.size(); ++c) {
        const std::string at = "channels." + std::to_string(c) + ".";
        EXPECT_EQ(report[at + "carries"], k.carries[c]) << c;
        EXPECT_EQ(report[at + "polarity"], k.polarities[c]) << c;
        if (k.exact && k.carries[c] != "null") {
            // The module's 0.125 is 20 log10(0.125) = -18.06 dBFS, 0.06 dB under the nominal.
            EXPECT_NEAR(std::stod(report[at + "levelDbfs"]), -18.06, 0.01) << c;
            EXPECT_NEAR(std::stod(report[at + "levelErrorDb"]), -0.06, 0.01) << c;
            EXPECT_NEAR(std::stod(report[at + "frequencyHz"]), std::stod(report[at + "nominalHz"]),
                        0.01)
                << c;
            if (k.polarities[c] != "null") {
                EXPECT_NEAR(std::stod(report[at + "delaySamples"]), 0.0, 0.1) << c;
            } else {
                EXPECT_EQ(report[at + "delaySamples"], "null") << c;
                EXPECT_NEAR(std::stod(report[at + "phaseDegrees"]), 0.0, 1.0) << c;
            }
        }
    }
    EXPECT_EQ(report.count("channels." + std::to_string(k.carries.size()) + ".index"), 0u);
    for (std::size_t c = 0; c < k.expected.size(); ++c)
        EXPECT_EQ(report["channels." + std::to_string(c) + ".expected"], k.expected[c]) << c;
    std::vector<std::string> kinds;
    for (std::size_t p = 0; report.count("problems." + std::to_string(p) + ".kind"); ++p) {
        kinds.push_back(report["problems." + std::to_string(p) + ".kind"]);
    }
    EXPECT_EQ(kinds, k.problems);
    if (!k.cycleStart.empty()) {
        if (k.cycleStart == "null") {
            EXPECT_EQ(report["cycleStartSample"], "null");
        } else {
            EXPECT_NEAR(std::stod(report["cycleStartSample"]), std::stod(k.cycleStart), 1.0);
        }
    }
    for (const Near& n : k.near) {
        ASSERT_TRUE(report.count(n.path)) << n.path;
        EXPECT_NEAR(std::stod(report[n.path]), n.value, n.tolerance) << n.path;
    }
}

// The threads that read, analyse and measure the loudness change nothing: the
// same report, byte for byte, and the same verdict.
TEST_P(VerifyCases, ReportTheSameOnOneThread) {
    const CaseRun& run = sRuns.at(GetParam().name);
    ASSERT_EQ(run.made.exitCode, 0) << run.made.err;
    EXPECT_EQ(run.verify.exitCode, run.verifyOnOneThread.exitCode) << run.verifyOnOneThread.err;
    EXPECT_EQ(run.verify.err, run.verifyOnOneThread.err);
    EXPECT_NE(run.verify.out, "");
    EXPECT_EQ(run.verify.out, run.verifyOnOneThread.out);
}

INSTANTIATE_TEST_SUITE_P(Recordings, VerifyCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<VerifyCase>& info) {
                             return std::string(info.param.name);
                         });

// What a file that is no recording gives: one line on stderr, nothing on
// stdout, exit status 1.
struct Unreadable {
    const char* name;
    const char* make;  // makes bad.wav, from clip.wav (a render) where it needs one
    const char* says;  // in the line on stderr
};

// clang-format off
const Unreadable kUnreadable[] = {
    {"Truncated",     "head -c 100000 clip.wav > bad.wav", "cut short"},
    {"Rf64CutShort",  "ffmpeg -v error -i clip.wav -rf64 always -c:a pcm_s24le r.wav && head -c 100000 r.wav > bad.wav", "cut short"},
    {"Rf64PromisingTooMuch", "ffmpeg -v error -i clip.wav -rf64 always -c:a pcm_s24le bad.wav && python3 -c \"import struct; d = bytearray(open('bad.wav', 'rb').read()); i = d.find(b'ds64'); d[i + 16:i + 24] = struct.pack('<Q', 1 << 62); open('bad.wav', 'wb').write(d)\"", "cut short"},
    {"AiffCutShort",  "sox clip.wav -b 16 a.aiff && head -c 100000 a.aiff > bad.wav", "cut short"},
    {"AiffPromisingTooMany", "sox clip.wav -b 16 bad.aiff && python3 -c \"import struct; d = bytearray(open('bad.aiff', 'rb').read()); i = d.find(b'COMM'); d[i + 10:i + 14] = struct.pack('>I', 0xFFFFFFFF); open('bad.wav', 'wb').write(d)\"", "cut short"},
    {"MatroskaCutShort", "ffmpeg -v error -i clip.wav -c:a pcm_s24le m.mkv && head -c $(( $(stat -c %s m.mkv) / 2 )) m.mkv > bad.wav", "cut short"},
    {"MovCutShort",   "ffmpeg -v error -i clip.wav -c:a pcm_s24le -movflags +faststart m.mov && head -c $(( $(stat -c %s m.mov) / 2 )) m.mov > bad.wav", "cut short"},
    {"Empty",         ": > bad.wav", "empty"},
    {"NotAudio",      "printf 'P6 4 4 255 ' > bad.wav && head -c 48 /dev/zero >> bad.wav", "cannot read"},
    {"NoSuchFile",    "true", "No such file"},
    {"AFolder",       "mkdir bad.wav", "folder"},
    {"NoSamples",     "sox -n -r 48000 -c 2 bad.wav trim 0 0", "no audio samples"},
    {"RateOutOfRange", "sox -n -r 500 -c 1 bad.wav synth 1 sine 100", "sample rate of 500 Hz"},
    {"APipe",         "mkfifo bad.wav", "not a regular file"},
    {"TheZeroDevice", "ln -s /dev/zero bad.wav", "not a regular file"},
};
// clang-format on

void PrintTo(const Unreadable& u, std::ostream* out) {
    *out << u.name;
}

class VerifyUnreadable : public VerifyProgram, public testing::WithParamInterface<Unreadable> {};

TEST_P(VerifyUnreadable, IsOneLineAndExitStatusOne) {
    const fs::path folder = sFolder / GetParam().name;
    fs::create_directories(folder);
    fs::copy_file(sFolder / "ebu-stereo-1000.wav", folder / "clip.wav");
    ASSERT_EQ(Shell(GetParam().make, folder).exitCode, 0);
    // A verify that hangs is killed, and fails the case.
    const Outcome verify = Shell("timeout -s KILL 30 " + kProgram + " verify bad.wav", folder);
    EXPECT_EQ(verify.exitCode, 1);
    EXPECT_EQ(verify.out, "");
    EXPECT_EQ(std::count(verify.err.begin(), verify.err.end(), '\n'), 1) << verify.err;
    EXPECT_NE(verify.err.find(GetParam().says), std::string::npos) << verify.err;
}

INSTANTIATE_TEST_SUITE_P(Files, VerifyUnreadable, testing::ValuesIn(kUnreadable),
                         [](const testing::TestParamInfo<Unreadable>& info) {
                             return std::string(info.param.name);
                         });

// An interruption and the exit code the shells give it, 128 + the signal.
struct Interruption {
    const char* signal;
    int exitCode;
};

// A 16-bit stereo WAV of 4 GB of silence, nearly six hours, held sparsely:
// verify is still reading it when the test acts.
void WriteLongSilence(const fs::path& file) {
    constexpr uint32_t kDataBytes = 4'000'000'000u;
    auto le = [](uint32_t value, int bytes) {
        std::string text;
        for (int b = 0; b < bytes; ++b) text.push_back(static_cast<char>(value >> (8 * b)));
        return text;
    };
    std::ofstream(file, std::ios::binary)
        << "RIFF" << le(36 + kDataBytes, 4) << "WAVEfmt " << le(16, 4) << le(1, 2) << le(2, 2)
        << le(48000, 4) << le(48000 * 4, 4) << le(4, 2) << le(16, 2) << "data" << le(kDataBytes, 4);
    fs::resize_file(file, 44 + uintmax_t{kDataBytes});
}

void PrintTo(const Interruption& i, std::ostream* out) {
    *out << "SIG" << i.signal;
}

class VerifyInterrupted : public VerifyProgram, public testing::WithParamInterface<Interruption> {};

TEST_P(VerifyInterrupted, EndsWithTheShellsCode) {
    const fs::path folder = sFolder / (std::string("Interrupted") + GetParam().signal);
    fs::create_directories(folder);
    WriteLongSilence(folder / "long.wav");
    // The signal one second in; a verify that goes on regardless is killed ten seconds later.
    const Outcome verify =
        Shell("timeout -k 10 --preserve-status -s " + std::string(GetParam().signal) + " 1 " +
                  kProgram + " verify long.wav",
              folder);
    fs::remove(folder / "long.wav");
    EXPECT_EQ(verify.exitCode, GetParam().exitCode) << verify.err;
    EXPECT_EQ(verify.out, "");
    EXPECT_NE(verify.err.find("interrupted"), std::string::npos) << verify.err;
}

INSTANTIATE_TEST_SUITE_P(Signals, VerifyInterrupted,
                         testing::Values(Interruption{"INT", 130}, Interruption{"TERM", 143},
                                         // the terminal closed; a reader went away
                                         Interruption{"HUP", 129}, Interruption{"PIPE", 141}),
                         [](const testing::TestParamInfo<Interruption>& info) {
                             return std::string(info.param.signal);
                         });

TEST_F(VerifyProgram, AReportWhoseReaderHasGoneIsAnInterruption) {
    // The reader closes its end before verify begins.
    const Outcome verify =
        Shell("rm -f closed status && { while [ ! -e closed ]; do sleep 0.01; done; " + kProgram +
                  " verify blits.wav; echo $? > status; } | " + "{ exec 0<&-; touch closed; }",
              sFolder);
    EXPECT_EQ(ReadFile(sFolder / "status"), "141\n") << verify.err;
    EXPECT_NE(verify.err.find("interrupted"), std::string::npos) << verify.err;
}

TEST_F(VerifyProgram, AReportThatCannotBeWrittenIsAFailure) {
    const Outcome verify = Shell(kProgram + " verify blits.wav >/dev/full", sFolder);
    EXPECT_EQ(verify.exitCode, 1);
    EXPECT_NE(verify.err.find("cannot write the report of blits.wav"), std::string::npos)
        << verify.err;
}

struct BadLine {
    const char* arguments;
    const char* says;
};

TEST_F(VerifyProgram, ABadCommandLineIsExitStatusTwo) {
    // clang-format off
    const BadLine lines[] = {
        {"",                                          "verify needs exactly one file"},
        {"ebu-stereo-1000.wav steady.wav",            "verify needs exactly one file"},
        {"--expect blitz ebu-stereo-1000.wav",        "not a sequence"},
        {"--layout L,R,X ebu-stereo-1000.wav",        "not a speaker"},
        {"--layout L,R,C ebu-stereo-1000.wav",        "names 3 channels and the file has 2"},
        {"--level-tolerance -1 ebu-stereo-1000.wav",  "outside 0 to 60 dB"},
        {"--nominal-level 3 ebu-stereo-1000.wav",     "outside -60 to 0 dBFS"},
        {"--track 1,x ebu-stereo-1000.wav",           "--track"},
        {"--jsn ebu-stereo-1000.wav",                 "--json"},
    };
    // clang-format on
    for (const BadLine& line : lines) {
        const Outcome verify = Shell(kProgram + " verify " + line.arguments, sFolder);
        EXPECT_EQ(verify.exitCode, 2) << line.arguments;
        EXPECT_EQ(verify.out, "") << line.arguments;
        EXPECT_NE(verify.err.find(line.says), std::string::npos) << verify.err;
    }
}

TEST_F(VerifyProgram, TheJsonParsesAndHasEveryMember) {
    const Outcome verify = Shell(kProgram +
                                     " verify --json blits.wav > report.json && python3 -m "
                                     "json.tool report.json >/dev/null && "
                                     "jq -r '([keys_unsorted[]] | join(\" \")), ([.channels[0] | "
                                     "keys_unsorted[]] | join(\" \"))' report.json",
                                 sFolder);
    ASSERT_EQ(verify.exitCode, 0) << verify.err;
    std::istringstream lines(verify.out);
    std::string top, channel;
    std::getline(lines, top);
    std::getline(lines, channel);
    for (const char* member : {"sequence", "confidence", "sampleRate", "channelCount",
                               "durationSeconds", "cycleSeconds", "cycleStartSample", "channels",
                               "loudnessLufs", "problems", "verdict", "section", "streams"}) {
        EXPECT_NE((" " + top + " ").find(std::string(" ") + member + " "), std::string::npos)
            << member;
    }
    for (const char* member : {"index", "expected", "carries", "polarity", "levelDbfs",
                               "levelErrorDb", "frequencyHz", "delaySamples", "nominalHz",
                               "clippedSamples", "phaseDegrees", "dcOffset", "thdPlusNoiseDb"}) {
        EXPECT_NE((" " + channel + " ").find(std::string(" ") + member + " "), std::string::npos)
            << member;
    }
}

TEST_F(VerifyProgram, TheTextNamesTheSequenceTheChannelsAndTheVerdict) {
    Shell("sox ebu-stereo-1000.wav swapped.wav remix 2 1", sFolder);
    const Outcome verify = Shell(kProgram + " verify swapped.wav", sFolder);
    EXPECT_EQ(verify.exitCode, 3);
    EXPECT_NE(verify.out.find("swapped.wav: ebu-stereo-1000"), std::string::npos) << verify.out;
    EXPECT_NE(verify.out.find("routing    channel 0 (L) carries R"), std::string::npos)
        << verify.out;
    EXPECT_NE(verify.out.find("verdict: fail"), std::string::npos) << verify.out;
}

// The table's columns, read as a person reads them, hold the JSON's values.
TEST_F(VerifyProgram, TheTextTableHoldsEachFigureInItsColumn) {
    Shell("sox ebu-stereo-1000.wav quieter.wav remix 1v0.5 2", sFolder);
    const Outcome text = Shell(kProgram + " verify quieter.wav", sFolder);
    EXPECT_EQ(text.exitCode, 3);
    std::istringstream lines(text.out);
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<std::string> row{std::istream_iterator<std::string>(words), {}};
        if (row.size() == 9 && (row[0] == "0" || row[0] == "1")) rows.push_back(row);
    }
    ASSERT_EQ(rows.size(), 2u) << text.out;
    // ch expected carries polarity level error frequency delay phase; half of
    // 0.125 is 20 log10(0.0625) = -24.08 dBFS, 6.08 dB under -18.
    EXPECT_EQ(rows[0], (std::vector<std::string>{"0", "L", "L", "normal", "-24.08", "-6.08",
                                                 "1000.00", "0.0", "-"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"1", "R", "R", "-", "-18.06", "-0.06", "1000.00",
                                                 "-", "0.0"}));
    EXPECT_NE(text.out.find("line-up from 0.000 s to 6.500 s (samples 0 to 312000)"),
              std::string::npos)
        << text.out;
}

TEST_F(VerifyProgram, TheNominalLevelIsTheOneLevelsAreHeldAgainst) {
    // The module's -18.06 dBFS against -20: 1.94 dB high.
    const Outcome verify =
        Shell(kProgram + " verify --json --nominal-level -20 ebu-stereo-1000.wav", sFolder);
    EXPECT_EQ(verify.exitCode, 3);
    std::map<std::string, std::string> report = JsonLeaves(verify.out, sFolder);
    EXPECT_EQ(report["channels.0.levelErrorDb"], "1.94");
    EXPECT_EQ(report["problems.0.kind"], "level");
    const Outcome relaxed = Shell(
        kProgram + " verify --nominal-level -20 --level-tolerance 2 ebu-stereo-1000.wav", sFolder);
    EXPECT_EQ(relaxed.exitCode, 0) << relaxed.out;
}

TEST_F(VerifyProgram, AFileNameThatIsNotUtf8StaysValidJson) {
    const Outcome verify = Shell(
        "name=$(printf 'bad\\377.wav') && cp blits.wav \"$name\" && " + kProgram +
            " verify --json \"$name\" > named.json; rm -f \"$name\"; "
            "python3 -c 'import json; d = json.load(open(\"named.json\", encoding=\"utf-8\")); "
            "print(d[\"file\"].encode(\"utf-8\").hex(), d[\"fileBytesHex\"])'",
        sFolder);
    EXPECT_EQ(verify.exitCode, 0) << verify.err;
    // U+FFFD is ef bf bd in UTF-8; the name's own bytes are 62 61 64 ff 2e 77 61 76.
    EXPECT_EQ(verify.out, "626164efbfbd2e776176 626164ff2e776176\n") << verify.err;
}

// Every sequence the module renders, at any length from 5 s on, passes, but
// for EBU multichannel until its surrounds have sounded apart (Rs alone from
// 6.5 s; Ls is then the one left): verify says which channels it cannot tell.
TEST_F(VerifyProgram, ModuleRendersOfAnyLengthPass) {
    const char* const sequences[] = {"--identify 'EBU Stereo (1000 Hz)'",
                                     "--identify 'EBU Stereo (400 Hz)'",
                                     "--channels 5.1 --identify 'EBU Multichannel (5.1)'",
                                     "--channels 5.1 --identify 'BLITS (5.1)'"};
    const std::map<std::string, std::string> untold = {
        {"5",
         "channel 1 (R), channel 4 (Ls) and channel 5 (Rs) carry R, Ls or Rs: too little "
         "of the line-up to tell which"},
        {"6.1",
         "channel 4 (Ls) and channel 5 (Rs) carry Ls or Rs: too little of the line-up to "
         "tell which"},
    };
    for (const char* sequence : sequences) {
        const bool multichannel = std::string(sequence).find("Multichannel") != std::string::npos;
        for (const char* seconds : {"5", "6.1", "8.5", "12.3", "13.4", "20"}) {
            const Outcome run =
                Shell(kProgram + " render --frame-size 64x36 --waveform-size 64x16 " + sequence +
                          " --duration " + seconds + " length >/dev/null && " + kProgram +
                          " verify --json length/audio.wav > length.json; status=$?; jq -r "
                          "'.verdict, ([.problems[].detail] | join(\"; \"))' length.json; "
                          "rm -r length length.json; (exit $status)",
                      sFolder);
            const auto problem = untold.find(seconds);
            const bool told = !multichannel || problem == untold.end();
            EXPECT_EQ(run.exitCode, told ? 0 : 3) << sequence << " " << seconds << "\n" << run.out;
            EXPECT_EQ(run.out, told ? "pass\n\n" : "fail\n" + problem->second + "\n")
                << sequence << " " << seconds;
        }
    }
}

// The section and a problem's time on the file's timecode: a broadcast WAV's
// time reference, a MOV's timecode track.
TEST_F(VerifyProgram, TimesAreGivenOnTheFilesTimecode) {
    const Outcome bwf =
        Shell(kProgram +
                  " render --frame-size 64x36 --waveform-size 64x16 --identify "
                  "'EBU Stereo (1000 Hz)' --duration 9 --timecode 10:00:00:00 tc >/dev/null && " +
                  kProgram + " verify --json tc/audio.wav",
              sFolder);
    EXPECT_EQ(bwf.exitCode, 0) << bwf.err;
    std::map<std::string, std::string> report = JsonLeaves(bwf.out, sFolder);
    EXPECT_EQ(report["section.startTimecode"], "10:00:00:00");
    EXPECT_EQ(report["section.endTimecode"], "10:00:09:00");
    // R silent from 5 s on, in a MOV at 25 fps whose timecode starts at 01:00:00:00.
    const Outcome mov = Shell(
        "sox tc/audio.wav a.wav trim 0 5 && sox tc/audio.wav b.wav trim 5 remix 1 0 && "
        "sox a.wav b.wav muted.wav && ffmpeg -v error -y -f lavfi -i color=black:s=64x36:d=9:r=25 "
        "-i muted.wav -timecode 01:00:00:00 -c:v mpeg2video -c:a pcm_s24le tc.mov && " +
            kProgram + " verify --json tc.mov; status=$?; rm -r tc; (exit $status)",
        sFolder);
    EXPECT_EQ(mov.exitCode, 3) << mov.err;
    report = JsonLeaves(mov.out, sFolder);
    EXPECT_EQ(report["section.startTimecode"], "01:00:00:00");
    EXPECT_EQ(report["problems.0.kind"], "dropout");
    EXPECT_EQ(report["problems.0.atTimecode"], "01:00:05:00");
}

TEST_F(VerifyProgram, AStreamThatIsNotAudioIsRefused) {
    const Outcome verify =
        Shell("ffmpeg -v error -y -i ebu-stereo-1000.wav -c:a pcm_s16le one.mov && " + kProgram +
                  " verify --track 3 one.mov",
              sFolder);
    EXPECT_EQ(verify.exitCode, 1);
    EXPECT_NE(verify.err.find("it has no audio stream 3"), std::string::npos) << verify.err;
}

TEST_F(VerifyProgram, AnExpectedSequenceThatIsNotThereFails) {
    const Outcome verify =
        Shell(kProgram + " verify --expect blits --json ebu-stereo-1000.wav", sFolder);
    EXPECT_EQ(verify.exitCode, 3);
    std::map<std::string, std::string> report = JsonLeaves(verify.out, sFolder);
    EXPECT_EQ(report["problems.0.kind"], "sequence");
    EXPECT_EQ(report["problems.0.detail"], "expected blits, found ebu-stereo-1000");
}

}  // namespace
