// barsandtone verify end to end on short line-ups, most of them followed by
// black and silence as a leader has them: leaders made by `leader`, renders
// padded by sox, and longer renders cut by sox to the same lengths. Each is
// expected to read as the sequence it was made with, from the length on
// where the published sequences tell it from every other.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>

#include "OutsideTools.h"
#include "ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

using hosttests::Outcome;
using hosttests::ReadFile;
using hosttests::Shell;
using hosttests::ShellQuoted;

const std::string kProgram = ShellQuoted(BARSANDTONE_PROGRAM);
const std::string kRender = kProgram + " render --frame-size 64x36 --waveform-size 64x16 ";

// How a case's file is made: {id} is the sequence's name, {s} the line-up's
// length in seconds; the file is "clip" with the maker's extension.
struct Maker {
    const char* name;
    const char* extension;
    std::string command;
};

// Three seconds of black and silence after the line-up, as the leader's
// black; "--rate" leaders round the bars to whole frames (6 s at 29.97 fps
// is 180 frames, 6.006 s).
const Maker kLeader25{"leader25", "mov",
                      kProgram +
                          " leader --identify {id} --rate 25 --frame-size 64x36 --codec "
                          "v210 --bars-seconds {s} --black-seconds 3 clip.mov"};
const Maker kLeader2997{"leader2997", "mov",
                        kProgram +
                            " leader --identify {id} --rate 29.97 --frame-size 64x36 "
                            "--codec v210 --bars-seconds {s} --black-seconds 3 clip.mov"};
const Maker kRenderPadded{"render", "wav",
                          kRender +
                              "--identify {id} --duration {s} r >/dev/null && "
                              "sox r/audio.wav clip.wav pad 0 3 && rm -r r"};
const Maker kTrimPadded{"trim", "wav", "sox long-{id}.wav clip.wav trim 0 {s} pad 0 3"};
const Maker kTrimmed{"bare", "wav", "sox long-{id}.wav clip.wav trim 0 {s}"};

// The 20 s renders the cuts are made from, once for the suite.
const char* const kSequences[] = {"ebu-stereo-1000", "ebu-stereo-400"};

// GLITS as its description gives it, three cycles in pieces of 0.25 s (250
// whole periods, so that they join without a click): L breaks, both, R
// breaks, both, R breaks, then 2.75 s of both.
const char* const kMakeGlits =
    "sox -n -r 48000 -b 24 -c 2 b.wav synth 0.25 sine 1000 gain -18 && "
    "sox b.wav a.wav remix 0 2 && sox b.wav c.wav remix 1 0 && "
    "sox -n -r 48000 -b 24 -c 2 d.wav synth 2.75 sine 1000 gain -18 && "
    "sox a.wav b.wav c.wav b.wav c.wav d.wav a.wav b.wav c.wav b.wav c.wav d.wav "
    "a.wav b.wav c.wav b.wav c.wav d.wav long-glits.wav && rm a.wav b.wav c.wav d.wav";

struct LengthCase {
    const Maker* maker;
    const char* sequence;  // the one it is made with
    const char* seconds;
    const char* reads;  // the sequence verify names
    const char* verdict;
    const char* problem;  // the first problem's detail; "" for none
};

void PrintTo(const LengthCase& c, std::ostream* out) {
    *out << c.maker->name << " " << c.sequence << " " << c.seconds << " s";
}

constexpr const char* kAlike =
    "the line-up fits ebu-stereo-1000 and glits alike: too little of it to tell them apart";

// EBU stereo's left breaks for the last 250 ms of every 3 s: before 2.75 s
// the line-up is a steady tone. At 1 kHz it is GLITS too, whose left breaks
// once at the start of its 4 s cycle and whose right breaks 0.5 s later:
// until 3.25 s the break on the left fits both; and GLITS, until its first
// break on the right at 0.5 s, fits EBU stereo.
// clang-format off
const LengthCase kCases[] = {
    {&kLeader25,     "ebu-stereo-1000", "4",     "ebu-stereo-1000", "pass", ""},
    {&kLeader25,     "ebu-stereo-1000", "5",     "ebu-stereo-1000", "pass", ""},
    {&kLeader25,     "ebu-stereo-1000", "6",     "ebu-stereo-1000", "pass", ""},
    {&kLeader25,     "ebu-stereo-1000", "7",     "ebu-stereo-1000", "pass", ""},
    {&kLeader25,     "ebu-stereo-1000", "8",     "ebu-stereo-1000", "pass", ""},
    {&kLeader25,     "ebu-stereo-400",  "4",     "ebu-stereo-400",  "pass", ""},
    {&kLeader25,     "ebu-stereo-400",  "5",     "ebu-stereo-400",  "pass", ""},
    {&kLeader25,     "ebu-stereo-400",  "6",     "ebu-stereo-400",  "pass", ""},
    {&kLeader25,     "ebu-stereo-400",  "7",     "ebu-stereo-400",  "pass", ""},
    {&kLeader25,     "ebu-stereo-400",  "8",     "ebu-stereo-400",  "pass", ""},
    {&kLeader2997,   "ebu-stereo-1000", "4",     "ebu-stereo-1000", "pass", ""},
    {&kLeader2997,   "ebu-stereo-1000", "5",     "ebu-stereo-1000", "pass", ""},
    {&kLeader2997,   "ebu-stereo-1000", "6",     "ebu-stereo-1000", "pass", ""},
    {&kLeader2997,   "ebu-stereo-1000", "7",     "ebu-stereo-1000", "pass", ""},
    {&kLeader2997,   "ebu-stereo-1000", "8",     "ebu-stereo-1000", "pass", ""},
    {&kLeader2997,   "ebu-stereo-400",  "4",     "ebu-stereo-400",  "pass", ""},
    {&kLeader2997,   "ebu-stereo-400",  "5",     "ebu-stereo-400",  "pass", ""},
    {&kLeader2997,   "ebu-stereo-400",  "6",     "ebu-stereo-400",  "pass", ""},
    {&kLeader2997,   "ebu-stereo-400",  "7",     "ebu-stereo-400",  "pass", ""},
    {&kLeader2997,   "ebu-stereo-400",  "8",     "ebu-stereo-400",  "pass", ""},
    {&kRenderPadded, "ebu-stereo-1000", "4",     "ebu-stereo-1000", "pass", ""},
    {&kRenderPadded, "ebu-stereo-1000", "5",     "ebu-stereo-1000", "pass", ""},
    {&kRenderPadded, "ebu-stereo-1000", "6",     "ebu-stereo-1000", "pass", ""},
    {&kRenderPadded, "ebu-stereo-1000", "6.006", "ebu-stereo-1000", "pass", ""},
    {&kRenderPadded, "ebu-stereo-1000", "7",     "ebu-stereo-1000", "pass", ""},
    {&kRenderPadded, "ebu-stereo-400",  "5",     "ebu-stereo-400",  "pass", ""},
    {&kRenderPadded, "ebu-stereo-400",  "6.006", "ebu-stereo-400",  "pass", ""},
    {&kTrimPadded,   "ebu-stereo-1000", "2.5",   "steady-tone",     "pass", ""},
    {&kTrimPadded,   "ebu-stereo-1000", "3",     "unknown",         "fail", kAlike},
    {&kTrimPadded,   "ebu-stereo-1000", "3.4",   "ebu-stereo-1000", "pass", ""},
    {&kTrimPadded,   "ebu-stereo-1000", "4",     "ebu-stereo-1000", "pass", ""},
    {&kTrimPadded,   "ebu-stereo-1000", "5",     "ebu-stereo-1000", "pass", ""},
    {&kTrimPadded,   "ebu-stereo-1000", "5.5",   "ebu-stereo-1000", "pass", ""},
    {&kTrimPadded,   "ebu-stereo-1000", "6",     "ebu-stereo-1000", "pass", ""},
    {&kTrimPadded,   "ebu-stereo-1000", "6.006", "ebu-stereo-1000", "pass", ""},
    // The last run, 0.1 s of it, is cut by the black: no level change.
    {&kTrimPadded,   "ebu-stereo-1000", "6.1",   "ebu-stereo-1000", "pass", ""},
    {&kTrimPadded,   "ebu-stereo-1000", "7",     "ebu-stereo-1000", "pass", ""},
    {&kTrimPadded,   "ebu-stereo-1000", "8",     "ebu-stereo-1000", "pass", ""},
    {&kTrimPadded,   "ebu-stereo-400",  "2.5",   "steady-tone",     "pass", ""},
    {&kTrimPadded,   "ebu-stereo-400",  "3",     "ebu-stereo-400",  "pass", ""},
    {&kTrimPadded,   "ebu-stereo-400",  "5",     "ebu-stereo-400",  "pass", ""},
    {&kTrimPadded,   "ebu-stereo-400",  "6",     "ebu-stereo-400",  "pass", ""},
    {&kTrimmed,      "ebu-stereo-1000", "3",     "unknown",         "fail", kAlike},
    {&kTrimmed,      "ebu-stereo-1000", "5",     "ebu-stereo-1000", "pass", ""},
    {&kTrimmed,      "ebu-stereo-1000", "6",     "ebu-stereo-1000", "pass", ""},
    {&kTrimPadded,   "glits",           "0.4",   "unknown",         "fail", kAlike},
    {&kTrimPadded,   "glits",           "0.6",   "glits",           "pass", ""},
    {&kTrimPadded,   "glits",           "5",     "glits",           "pass", ""},
};
// clang-format on

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

class VerifyLineupLength : public testing::TestWithParam<LengthCase> {
  protected:
    static void SetUpTestSuite() {
        sFolder = hosttests::EmptySuiteFolder("VerifyLineupLength");
        for (const char* sequence : kSequences) {
            const Outcome render =
                Shell(kRender + "--identify " + sequence + " --duration 20 r >/dev/null && " +
                          "mv r/audio.wav long-" + sequence + ".wav && rm -r r",
                      sFolder);
            ASSERT_EQ(render.exitCode, 0) << render.err;
        }
        const Outcome glits = Shell(kMakeGlits, sFolder);
        ASSERT_EQ(glits.exitCode, 0) << glits.err;
    }
    static void TearDownTestSuite() { fs::remove_all(sFolder); }

    static inline fs::path sFolder;
};

TEST_P(VerifyLineupLength, ReadsTheSequenceItWasMadeWith) {
    const LengthCase& c = GetParam();
    const std::string make =
        Replaced(Replaced(c.maker->command, "{id}", c.sequence), "{s}", c.seconds);
    const std::string file = std::string("clip.") + c.maker->extension;
    const Outcome made = Shell(make + " 2>/dev/null >/dev/null", sFolder);
    ASSERT_EQ(made.exitCode, 0) << make << "\n" << made.err;
    const Outcome verify = Shell(kProgram + " verify --json " + file +
                                     " > report.json; echo $?; jq -r '.sequence, .verdict, "
                                     "(.problems[0].detail // \"\")' report.json; rm " +
                                     file,
                                 sFolder);
    ASSERT_EQ(verify.exitCode, 0) << verify.err;
    const std::string verdict = c.verdict == std::string("pass") ? "0" : "3";
    EXPECT_EQ(verify.out, verdict + "\n" + c.reads + "\n" + c.verdict + "\n" + c.problem + "\n")
        << make << "\n"
        << ReadFile(sFolder / "report.json");
}

INSTANTIATE_TEST_SUITE_P(Lengths, VerifyLineupLength, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LengthCase>& info) {
                             return std::string(info.param.maker->name) + "_" +
                                    Replaced(info.param.sequence, "-", "_") + "_" +
                                    Replaced(info.param.seconds, ".", "_") + "s";
                         });

// Leading silence, as captures start and as sound late on its picture has it:
// where the line-up starts in the file must not change how it reads. The
// silences fall on the survey's 10 ms grid and off it (1237 samples), and
// run longer than any break of a sequence (BLITS's fold-down falls silent for
// 1 s) and than a break and a run together.
struct Lead {
    const char* name;
    const char* samples;  // at 48 kHz
};

constexpr Lead kLeads[] = {
    {"none", "0"},    {"20ms", "960"},   {"25ms", "1237"},
    {"80ms", "3840"}, {"1_3s", "62400"}, {"2_5s", "120000"},
};

// Every sequence the analysis names: the module's renders, GLITS by sox as
// above, the 5.1 ones folded down by sox as ITU-R BS.775 has it, and the
// module's steady tone at the sequences' level. Short: less than a 5.1
// sequence's cycle, yet long enough to sound every channel apart (EBU
// multichannel's Ls sounds alone from 7.5 s to 8 s), then 3 s of silence;
// long: all 30 s of it. Each render begins a cycle at its first sample: after
// the silence the section, and the first whole cycle where one fits, begin
// where the silence ends (the cycle to a sample).
struct LeadSequence {
    const char* name;
    const char* shortSeconds;
    double cycleSeconds;  // as published; 0: none
};

constexpr LeadSequence kLeadSequences[] = {
    {"ebu-stereo-1000", "6", 3.0},
    {"ebu-stereo-400", "6", 3.0},
    {"ebu-multichannel", "8.5", 12.0},
    {"blits", "6", 13.4},
    {"glits", "6", 4.0},
    {"blits-downmix", "6", 13.4},
    {"ebu-multichannel-downmix", "6", 12.0},
    {"steady-tone", "6", 0.0},
};

// {id} is the sequence, {s} its short length, {n} the silence in samples.
const Maker kLeadShort{"short", "wav", "sox long-{id}.wav clip.wav trim 0 {s} pad {n}s 3"};
const Maker kLeadLong{"long", "wav", "sox long-{id}.wav clip.wav pad {n}s 0"};

void PrintTo(const LeadSequence& s, std::ostream* out) {
    *out << s.name;
}
void PrintTo(const Lead& lead, std::ostream* out) {
    *out << lead.samples << " samples of silence";
}
void PrintTo(const Maker* maker, std::ostream* out) {
    *out << maker->name;
}

using LeadCase = std::tuple<LeadSequence, Lead, const Maker*>;

class VerifyLineupLead : public testing::TestWithParam<LeadCase> {
  protected:
    static void SetUpTestSuite() {
        sFolder = hosttests::EmptySuiteFolder("VerifyLineupLead");
        const std::pair<const char*, const char*> renders[] = {
            {"ebu-stereo-1000", "--identify ebu-stereo-1000"},
            {"ebu-stereo-400", "--identify ebu-stereo-400"},
            {"ebu-multichannel", "--identify ebu-multichannel --channels 5.1"},
            {"blits", "--identify blits --channels 5.1"},
            {"steady-tone", "--level -18.06"},
        };
        for (const auto& [name, options] : renders) {
            const Outcome render = Shell(kRender + options + " --duration 30 r >/dev/null && " +
                                             "mv r/audio.wav long-" + name + ".wav && rm -r r",
                                         sFolder);
            ASSERT_EQ(render.exitCode, 0) << render.err;
        }
        // Lo = L + 0.707 C + 0.707 Ls, Ro = R + 0.707 C + 0.707 Rs.
        for (const char* name : {"ebu-multichannel", "blits"}) {
            const Outcome fold = Shell(std::string("sox -V1 long-") + name + ".wav long-" + name +
                                           "-downmix.wav remix 1v1,3v0.70710678,5v0.70710678 "
                                           "2v1,3v0.70710678,6v0.70710678",
                                       sFolder);
            ASSERT_EQ(fold.exitCode, 0) << fold.err;
        }
        const Outcome glits =
            Shell(Replaced(kMakeGlits, "long-glits.wav", "g.wav") +
                      " && sox g.wav long-glits.wav trim 0 4 repeat 7 && rm g.wav",
                  sFolder);
        ASSERT_EQ(glits.exitCode, 0) << glits.err;
    }
    static void TearDownTestSuite() { fs::remove_all(sFolder); }

    static inline fs::path sFolder;
};

TEST_P(VerifyLineupLead, ReadsAsWithoutTheSilence) {
    const auto& [sequence, lead, maker] = GetParam();
    const std::string make = Replaced(
        Replaced(Replaced(maker->command, "{id}", sequence.name), "{s}", sequence.shortSeconds),
        "{n}", lead.samples);
    const Outcome made = Shell(make + " 2>/dev/null >/dev/null", sFolder);
    ASSERT_EQ(made.exitCode, 0) << make << "\n" << made.err;
    const Outcome verify =
        Shell(kProgram + " verify --json clip.wav > report.json; echo $?; jq -r --argjson n " +
                  lead.samples +
                  " '.sequence, .verdict, (.problems[0].detail // \"\"), .section.startSample, "
                  "(if .cycleStartSample == null then \"no whole cycle\" elif "
                  "(.cycleStartSample - $n | fabs) <= 1 then \"a cycle where the silence ends\" "
                  "else .cycleStartSample end)' report.json; rm clip.wav",
              sFolder);
    ASSERT_EQ(verify.exitCode, 0) << verify.err;
    const double seconds = maker == &kLeadLong ? 30.0 : std::stod(sequence.shortSeconds);
    const bool wholeCycle = sequence.cycleSeconds > 0.0 && sequence.cycleSeconds <= seconds;
    EXPECT_EQ(verify.out, std::string("0\n") + sequence.name + "\npass\n\n" + lead.samples + "\n" +
                              (wholeCycle ? "a cycle where the silence ends" : "no whole cycle") +
                              "\n")
        << make << "\n"
        << ReadFile(sFolder / "report.json");
}

INSTANTIATE_TEST_SUITE_P(Leads, VerifyLineupLead,
                         testing::Combine(testing::ValuesIn(kLeadSequences),
                                          testing::ValuesIn(kLeads),
                                          testing::Values(&kLeadShort, &kLeadLong)),
                         [](const testing::TestParamInfo<LeadCase>& info) {
                             return Replaced(std::get<0>(info.param).name, "-", "_") + "_" +
                                    std::get<1>(info.param).name + "_" +
                                    std::get<2>(info.param)->name;
                         });

// The leader of the report: 6 s of EBU stereo bars, black, a slate, black and
// a countdown with its 2-pop; its sound delayed by ffmpeg, and cut in the
// black after the bars (the delay within the cut's length, and added to it).
struct LeaderLeadCase {
    Lead lead;
    const char* trim;  // ffmpeg atrim's end, seconds after the delay's start; "" for none
};

void PrintTo(const LeaderLeadCase& c, std::ostream* out) {
    *out << c.lead.name << (c.trim[0] ? std::string(" cut at ") + c.trim : "");
}

constexpr LeaderLeadCase kLeaderLeads[] = {
    {kLeads[0], ""}, {kLeads[1], ""},    {kLeads[2], ""},    {kLeads[3], ""},     {kLeads[4], ""},
    {kLeads[5], ""}, {kLeads[0], "6.5"}, {kLeads[3], "6.5"}, {kLeads[3], "6.58"},
};

class VerifyLeaderLead : public testing::TestWithParam<LeaderLeadCase> {
  protected:
    static void SetUpTestSuite() {
        sFolder = hosttests::EmptySuiteFolder("VerifyLeaderLead");
        const Outcome leader =
            Shell(kProgram +
                      " leader --identify ebu-stereo-1000 --frame-size 64x36 "
                      "--programme-start 10:00:00:00 --slate-field Title=Lights "
                      "--sections bars:6,black:2,slate:5,black:1,countdown:8 leader.mov",
                  sFolder);
        ASSERT_EQ(leader.exitCode, 0) << leader.err;
    }
    static void TearDownTestSuite() { fs::remove_all(sFolder); }

    static inline fs::path sFolder;
};

TEST_P(VerifyLeaderLead, ReadsAsWithoutTheSilence) {
    const LeaderLeadCase& c = GetParam();
    const std::string n = c.lead.samples;
    const std::string make =
        "ffmpeg -nostdin -loglevel error -y -i leader.mov -map 0:a -af 'adelay=" + n + "S|" + n +
        "S" + (c.trim[0] ? std::string(",atrim=end=") + c.trim : "") + "' -c:a pcm_s24le clip.wav";
    const Outcome made = Shell(make, sFolder);
    ASSERT_EQ(made.exitCode, 0) << make << "\n" << made.err;
    const Outcome verify = Shell(kProgram +
                                     " verify --json clip.wav > report.json; echo $?; jq -r "
                                     "'.sequence, .verdict' report.json; rm clip.wav",
                                 sFolder);
    ASSERT_EQ(verify.exitCode, 0) << verify.err;
    EXPECT_EQ(verify.out, "0\nebu-stereo-1000\npass\n") << make << "\n"
                                                        << ReadFile(sFolder / "report.json");
}

INSTANTIATE_TEST_SUITE_P(Leads, VerifyLeaderLead, testing::ValuesIn(kLeaderLeads),
                         [](const testing::TestParamInfo<LeaderLeadCase>& info) {
                             return std::string(info.param.lead.name) +
                                    (info.param.trim[0]
                                         ? "_cut" + Replaced(info.param.trim, ".", "_")
                                         : "");
                         });

}  // namespace
