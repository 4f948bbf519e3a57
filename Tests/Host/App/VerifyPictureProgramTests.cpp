// barsandtone verify end to end on video files: leaders made by `leader` and
// altered by ffmpeg as a chain would alter them, and leaders made wholly by
// ffmpeg's own bars generators, each report read back with jq.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "OutsideTools.h"
#include "ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

using hosttests::Outcome;
using hosttests::ReadFile;
using hosttests::Shell;
using hosttests::ShellQuoted;

const std::string kProgram = ShellQuoted(BARSANDTONE_PROGRAM);

// The sound every leader carries: a line-up verify recognises, so that the
// verdict is the picture's. The bars last whole cycles of it at 29.97 (the
// audio check finds a dropout where the tone stops mid-cycle there).
const std::string kLeader =
    kProgram +
    " leader --identify 'EBU Stereo (1000 Hz)' --black-seconds 1 --timecode 00:58:30:00 ";
const std::string kProRes = " -c:v prores_ks -profile:v 3 -pix_fmt yuv422p10le -c:a copy ";
// The leader's BT.709 picture recoded as BT.601 with vf_colorspace, which
// keeps the PLUGE's sub-black (swscale's matrix change clips it).
const std::string kTo601 =
    "colorspace=ispace=bt709:iprimaries=bt709:itrc=bt709:irange=tv:space=bt470bg:"
    "primaries=bt709:trc=bt709:range=tv:format=yuv422p10";

struct PictureCase {
    const char* name;
    const char* make;  // the shell command that makes <name>.<extension>
    const char* extension;
    const char* pattern;
    const char* faults;  // the kinds of video.faults, in order, joined by ','
    const char* matrix;
    const char* range;
    const char* timecode;
    const char* dropFrame;
    const char* timecodeNotes;  // how many
    const char* verdict;
};

// clang-format off
const PictureCase kCases[] = {
    // Ours, clean, in every container and codec.
    {"prores-mov", "LEADER --bars-seconds 7 hd.mov && cp hd.mov prores-mov.mov", "mov", "barsandtone-hd", "", "bt709", "video", "00:58:30:00", "false", "0", "pass"},
    {"v210-mov", "LEADER --frame-size 1280x720 --bars-seconds 7 --codec v210 v210-mov.mov", "mov", "barsandtone-hd", "", "bt709", "video", "00:58:30:00", "false", "0", "pass"},
    {"dnxhr-mov", "LEADER --frame-size 1280x720 --bars-seconds 7 --codec dnxhr-hqx dnxhr-mov.mov", "mov", "barsandtone-hd", "", "bt709", "video", "00:58:30:00", "false", "0", "pass"},
    {"dnxhr-mxf", "LEADER --frame-size 1280x720 --bars-seconds 7 dnxhr-mxf.mxf", "mxf", "barsandtone-hd", "", "bt709", "video", "00:58:30:00", "false", "0", "pass"},
    {"prores-mxf", "LEADER --frame-size 1280x720 --bars-seconds 7 --codec prores-hq prores-mxf.mxf", "mxf", "barsandtone-hd", "", "bt709", "video", "00:58:30:00", "false", "0", "pass"},
    {"ffv1-mkv", "LEADER --frame-size 1280x720 --bars-seconds 7 ffv1-mkv.mkv", "mkv", "barsandtone-hd", "", "bt709", "video", "00:58:30:00", "false", "0", "pass"},
    {"prores-mkv", "LEADER --frame-size 1280x720 --bars-seconds 7 --codec prores-hq prores-mkv.mkv", "mkv", "barsandtone-hd", "", "bt709", "video", "00:58:30:00", "false", "0", "pass"},
    {"sd-2997", "LEADER --bars-seconds 8 --frame-size 720x486 --rate 29.97 sd-2997.mov", "mov", "barsandtone-sd", "", "bt601", "video", "00:58:30;00", "true", "0", "pass"},
    {"sd-625", "LEADER --bars-seconds 7 --frame-size 720x576 sd-625.mov", "mov", "barsandtone-sd", "", "bt601", "video", "00:58:30:00", "false", "0", "pass"},
    {"hd-2997-non-drop", "LEADER --frame-size 1280x720 --bars-seconds 8 --rate 29.97 --non-drop --timecode 01:00:00:00 hd-2997-non-drop.mov", "mov", "barsandtone-hd", "", "bt709", "video", "01:00:00:00", "false", "1", "pass"},
    // Ours, altered by a chain.
    {"matrix", "ffmpeg -v error -i hd.mov -t 2 -vf KTO601,setparams=colorspace=bt709 PRORES matrix.mov", "mov", "barsandtone-hd", "matrix", "bt709", "video", "00:58:30:00", "false", "0", "fail"},
    {"tags", "ffmpeg -v error -i hd.mov -t 2 -vf KTO601,setparams=colorspace=bt470bg PRORES tags.mov", "mov", "barsandtone-hd", "tags", "bt601", "video", "00:58:30:00", "false", "0", "fail"},
    {"range", "ffmpeg -v error -i hd.mov -t 2 -vf scale=in_range=tv:out_range=full,setparams=range=tv PRORES range.mov", "mov", "barsandtone-hd", "range", "bt709", "video", "00:58:30:00", "false", "0", "fail"},
    {"chroma-swap", "ffmpeg -v error -i hd.mov -t 2 -vf shuffleplanes=0:2:1 PRORES chroma-swap.mov", "mov", "barsandtone-hd", "chroma-swap", "bt709", "video", "00:58:30:00", "false", "0", "fail"},
    {"gain-offset", "ffmpeg -v error -i hd.mov -t 2 -vf 'lutyuv=y=(val-64)*0.9+84' PRORES gain-offset.mov", "mov", "barsandtone-hd", "gain,offset", "bt709", "video", "00:58:30:00", "false", "0", "fail"},
    {"sub-black", "ffmpeg -v error -i hd.mov -t 2 -vf 'lutyuv=y=max(val\\,64)' PRORES sub-black.mov", "mov", "barsandtone-hd", "sub-black-clipped", "bt709", "video", "00:58:30:00", "false", "0", "fail"},
    {"start-timecode", "ffmpeg -v error -i hd.mov -map 0:v -map 0:a -c copy -timecode 10:00:00:00 start-timecode.mov", "mov", "barsandtone-hd", "", "bt709", "video", "10:00:00:00", "false", "0", "pass"},
    {"no-timecode", "ffmpeg -v error -i hd.mov -map 0:v -map 0:a -c copy -write_tmcd 0 -map_metadata -1 no-timecode.mov", "mov", "barsandtone-hd", "", "bt709", "video", "null", "null", "1", "pass"},
    // Made wholly by ffmpeg, with our sound. Its smptebars draws the
    // castellations' black at 8-bit Y' 19, three codes above EG 1's black.
    {"ffmpeg-hd", "ffmpeg -v error -f lavfi -i smptehdbars=size=1280x720:rate=25 -i hd.mov -map 0:v -map 1:a -t 8 PRORES -timecode 01:00:00:00 ffmpeg-hd.mov", "mov", "smpte-rp219", "", "bt709", "video", "01:00:00:00", "false", "0", "pass"},
    {"ffmpeg-sd", "ffmpeg -v error -f lavfi -i smptebars=size=720x486:rate=30000/1001 -i sd-2997.mov -map 0:v -map 1:a -t 8 PRORES -timecode '01:00:00;00' ffmpeg-sd.mov", "mov", "smpte-eg1", "patches", "bt601", "video", "01:00:00;00", "true", "0", "fail"},
};
// clang-format on

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::string Command(const PictureCase& c) {
    return Replaced(Replaced(Replaced(c.make, "LEADER ", kLeader), "PRORES", kProRes), "KTO601",
                    kTo601);
}

void PrintTo(const PictureCase& c, std::ostream* out) {
    *out << c.name;
}

fs::path gFolder;
std::map<std::string, std::string> gFailures;
std::mutex gFailuresMutex;  // the alterations are made on threads

// The leaders, made once for every test: `leader` one at a time (it guards
// its folder), then ffmpeg's alterations four at a time.
class Leaders : public testing::Environment {
  public:
    void SetUp() override {
        gFolder = hosttests::EmptySuiteFolder("VerifyPicture");
        const auto make = [](const PictureCase& c) {
            const Outcome made = Shell(Command(c), gFolder);
            if (made.exitCode == 0) return;
            const std::lock_guard lock(gFailuresMutex);
            gFailures[c.name] = made.err;
        };
        std::vector<const PictureCase*> altered;
        for (const PictureCase& c : kCases) {
            if (std::string(c.make).find("LEADER") != std::string::npos) {
                make(c);
            } else {
                altered.push_back(&c);
            }
        }
        for (std::size_t from = 0; from < altered.size(); from += 4) {
            std::vector<std::thread> threads;
            for (std::size_t i = from; i < std::min(from + 4, altered.size()); ++i) {
                threads.emplace_back(make, std::cref(*altered[i]));
            }
            for (std::thread& t : threads) t.join();
        }
    }
    void TearDown() override { fs::remove_all(gFolder); }
};
[[maybe_unused]] testing::Environment* const kLeaders =
    testing::AddGlobalTestEnvironment(new Leaders);

class VerifyPicture : public testing::TestWithParam<PictureCase> {
  protected:
    const fs::path& sFolder = gFolder;
    std::map<std::string, std::string>& sFailures = gFailures;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST_P(VerifyPicture, NamesItsFaultAndOnlyItsFault) {
    const PictureCase& c = GetParam();
    ASSERT_EQ(sFailures.count(c.name), 0u) << sFailures[c.name];
    const std::string file = std::string(c.name) + "." + c.extension;
    const Outcome verify = Shell(
        kProgram + " verify --json " + file + " > " + c.name +
            ".json; echo $?; jq -r '.video.pattern, ([.video.faults[].kind] | join(\",\")), "
            ".video.matrix, .video.range, .timecode.start, .timecode.dropFrame, "
            "(.timecode.notes | length), ([.timecode.faults[].kind] | join(\",\")), .verdict, "
            "(.sync | type)' " +
            c.name + ".json",
        sFolder);
    ASSERT_EQ(verify.exitCode, 0) << verify.err;
    const std::vector<std::string> got = Lines(verify.out);
    ASSERT_EQ(got.size(), 11u) << verify.out << ReadFile(sFolder / (std::string(c.name) + ".json"));
    EXPECT_EQ(got[0], c.verdict == std::string("pass") ? "0" : "3");
    EXPECT_EQ(got[1], c.pattern);
    EXPECT_EQ(got[2], c.faults) << ReadFile(sFolder / (std::string(c.name) + ".json"));
    EXPECT_EQ(got[3], c.matrix);
    EXPECT_EQ(got[4], c.range);
    EXPECT_EQ(got[5], c.timecode);
    EXPECT_EQ(got[6], c.dropFrame);
    EXPECT_EQ(got[7], c.timecodeNotes);
    EXPECT_EQ(got[8], "");
    EXPECT_EQ(got[9], c.verdict);
    EXPECT_EQ(got[10], "null");  // no sync frame in these
}

INSTANTIATE_TEST_SUITE_P(Leaders, VerifyPicture, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<PictureCase>& info) {
                             return Replaced(info.param.name, "-", "_");
                         });

// One number of the report of <name>.mov, by its jq path.
double Number(const std::string& name, const std::string& path, const fs::path& folder) {
    const Outcome jq =
        Shell(kProgram + " verify --json " + name + ".mov | jq -r " + ShellQuoted(path), folder);
    EXPECT_EQ(jq.err, "");
    return std::atof(jq.out.c_str());
}

// The gain and offset ffmpeg applied (Y' = (Y' - 64) × 0.9 + 84), as figures.
TEST_F(VerifyPicture, TheGainAndOffsetAreTheChainsFigures) {
    EXPECT_NEAR(Number("gain-offset", ".video.faults[0].value", sFolder), -10.0, 0.3);
    EXPECT_NEAR(Number("gain-offset", ".video.faults[1].value", sFolder), 20.0, 0.6);
}

// RP 219's own 10-bit codes for its 75% yellow (674, 176, 543) and 100%
// cyan (754, 615, 64); EG 1's 75% yellow as BT.601 8-bit codes (162, 44, 142).
TEST_F(VerifyPicture, TheExpectedCodesAreThePublishedOnes) {
    struct Expected {
        const char* json;
        const char* patch;
        double y, cb, cr;
    };
    for (const Expected& e : {Expected{"ffmpeg-hd", "75% yellow", 674, 176, 543},
                              Expected{"ffmpeg-hd", "100% cyan", 754, 615, 64},
                              Expected{"ffmpeg-sd", "75% yellow", 648, 176, 568}}) {
        const std::string select =
            ".video.patches[] | select(.name == \"" + std::string(e.patch) + "\") | .expected";
        EXPECT_NEAR(Number(e.json, "[" + select + " | .y][0]", sFolder), e.y, 2.0) << e.patch;
        EXPECT_NEAR(Number(e.json, "[" + select + " | .cb][0]", sFolder), e.cb, 2.0) << e.patch;
        EXPECT_NEAR(Number(e.json, "[" + select + " | .cr][0]", sFolder), e.cr, 2.0) << e.patch;
    }
}

TEST_F(VerifyPicture, TheTextReportHasAPicturePart) {
    const Outcome verify = Shell(kProgram + " verify sub-black.mov", sFolder);
    EXPECT_EQ(verify.exitCode, 3);
    for (const char* line :
         {"  picture: prores, 1920x1080 yuv422p10le, 25 fps, tagged bt709 tv\n",
          "  timecode: 00:58:30:00 (non-drop)\n",
          "  bars: the module's HD bars with the ramp (barsandtone-hd) in frame 0",
          "  -2% black                48.0  512.0  512.0      64.0  512.0  512.0     +16.0    0.0  "
          "  0.0\n",
          "    sub-black-clipped   the patches below black read as black (Y' 64)\n",
          "  verdict: fail\n"}) {
        EXPECT_NE(verify.out.find(line), std::string::npos) << line << "\n" << verify.out;
    }
}

// A wider tolerance lets the same errors pass; the 8-bit stream's is a
// quarter of the 10-bit figure.
TEST_F(VerifyPicture, TheToleranceIsInTenBitCodesScaledToTheDepth) {
    EXPECT_EQ(Shell(kProgram + " verify --picture-tolerance 20 sub-black.mov", sFolder).exitCode,
              0);
    const Outcome eight = Shell(
        "ffmpeg -v error -y -i hd.mov -t 1 -c:v ffv1 -pix_fmt yuv422p -c:a copy eight.mkv && " +
            kProgram + " verify --json eight.mkv | jq -r '.video.bitDepth, .video.toleranceCodes'",
        sFolder);
    EXPECT_EQ(eight.out, "8\n1\n") << eight.err;
    EXPECT_EQ(Shell(kProgram + " verify --picture-tolerance 101 hd.mov", sFolder).exitCode, 2);
}

// Text of the file's own, as its timecode tag, reads back from the JSON as
// the same characters: UTF-8 as it is, a control character escaped, a byte
// that is no part of UTF-8 as U+FFFD (ef bf bd).
TEST_F(VerifyPicture, AFilesOwnTextReadsBackAsItsCharacters) {
    const Outcome verify = Shell(
        "ffmpeg -v error -y -i ffv1-mkv.mkv -map 0 -c copy -metadata "
        "\"timecode=$(printf '01:00\\001:00:0\\303\\251\\377')\" tagged.mkv && " +
            kProgram +
            " verify --json tagged.mkv > tagged.json; python3 -c 'import json; "
            "print(json.load(open(\"tagged.json\", encoding=\"utf-8\"))[\"timecode\"][\"start\"]"
            ".encode(\"utf-8\").hex())'",
        sFolder);
    EXPECT_EQ(verify.err, "");
    // 0 1 : 0 0, U+0001, : 0 0 : 0, é, U+FFFD.
    EXPECT_EQ(verify.out,
              "30313a3030"
              "01"
              "3a30303a30"
              "c3a9"
              "efbfbd\n");
}

// Only the frames needed are decoded: one a second for the bars and the
// sections and a few around each change (each reached by seeking, and
// decoded twice at most), not all of them.
TEST_F(VerifyPicture, DecodesOnlyTheFramesItNeeds) {
    // 200 frames: 9 looked at a second apart, 5 halvings around the one change.
    EXPECT_LE(Number("prores-mov", ".video.decodedFrames", sFolder), 2 * (1 + 9 + 5));
    const Outcome made = Shell(
        "ffmpeg -v error -y -f lavfi -i color=black:size=1280x720:rate=25:duration=3 -f lavfi "
        "-i smptehdbars=size=1280x720:rate=25:duration=2 -f lavfi -i sine=duration=5 "
        "-filter_complex concat=n=2:v=1:a=0 -c:v prores_ks -profile:v 3 -pix_fmt yuv422p10le "
        "-c:a pcm_s24le late-bars.mov",
        sFolder);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_EQ(Number("late-bars", ".video.barsFrame", sFolder), 75.0);
    // 125 frames: 4 looked at for the bars, 6 for the sections, 5 halvings.
    EXPECT_LE(Number("late-bars", ".video.decodedFrames", sFolder), 2 * (4 + 6 + 5));
}

// A sync frame: frame 50 of black flashes white while a one-frame 1 kHz
// burst sounds (a sine from its zero, so its first loud sample is one after
// the frame's first), then the sound moved as a chain moves it.
struct SyncCase {
    const char* name;
    const char* filter;  // ffmpeg's options after its input sync.mov
    int64_t delaySamples;
    const char* faults;
};

TEST_F(VerifyPicture, TheSyncOffsetIsTheSoundsDelayToTheSample) {
    const Outcome made = Shell(
        "ffmpeg -v error -y -f lavfi -i \"color=black:size=1280x720:rate=25:duration=4,"
        "drawbox=c=white:t=fill:enable='eq(n\\,50)'\" -f lavfi -i "
        "\"aevalsrc='if(between(n\\,96000\\,97919)\\,0.1*sin(2*PI*1000*n/48000)\\,0)':"
        "s=48000:d=4\" -c:v prores_ks -profile:v 3 -pix_fmt yuv422p10le -c:a pcm_s24le sync.mov",
        sFolder);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const SyncCase cases[] = {
        {"in-sync", "-c:v copy -af anull -c:a pcm_s24le", 0, ""},
        {"late-2-frames", "-c:v copy -af adelay=3840S:all=1 -c:a pcm_s24le", 3840, "sync"},
        {"early-1-frame",
         "-c:v copy -af atrim=start_sample=1920,asetpts=PTS-STARTPTS -c:a pcm_s24le", -1920,
         "sync"},
        {"late-1001-samples", "-c:v copy -af adelay=1001S:all=1 -c:a pcm_s24le", 1001, "sync"},
        {"late-within-tolerance", "-c:v copy -af adelay=400S:all=1 -c:a pcm_s24le", 400, ""},
        // The sound's stream begins 0.1 s after the picture's on the container's clock.
        {"audio-stream-later", "-itsoffset 0.1 -i sync.mov -map 0:v -map 1:a -c copy", 4800,
         "sync"},
    };
    for (const SyncCase& c : cases) {
        const Outcome verify =
            Shell("ffmpeg -v error -y -i sync.mov " + std::string(c.filter) + " " + c.name +
                      ".mov && " + kProgram + " verify --json " + c.name +
                      ".mov | jq -r '.sync.flashFrame, .sync.avOffsetSamples, .sync.avOffsetMs, "
                      "([.sync.faults[].kind] | join(\",\"))'",
                  sFolder);
        const std::vector<std::string> got = Lines(verify.out);
        ASSERT_EQ(got.size(), 4u) << c.name << verify.out << verify.err;
        EXPECT_EQ(got[0], "50") << c.name;
        // The burst's first loud sample, one after the truth.
        EXPECT_EQ(std::stoll(got[1]), c.delaySamples + 1) << c.name;
        EXPECT_NEAR(std::stod(got[2]), c.delaySamples / 48.0, 0.1) << c.name;
        EXPECT_EQ(got[3], c.faults) << c.name;
    }
}

// Half a frame by default (20 ms at 25 fps); --sync-tolerance sets it.
TEST_F(VerifyPicture, TheSyncToleranceIsAnOption) {
    const Outcome tight =
        Shell(kProgram +
                  " verify --json --sync-tolerance 5 late-within-tolerance.mov | jq -r "
                  "'.sync.toleranceMs, .sync.faults[0].kind'",
              sFolder);
    EXPECT_EQ(tight.out, "5\nsync\n") << tight.err;
    EXPECT_EQ(Shell(kProgram + " verify --sync-tolerance 1001 sync.mov", sFolder).exitCode, 2);
}

// A sync fault is a problem of the file like the sound's, at the flash's
// time: frame 50 at 25 fps, 2 s into the sound that starts with the picture.
// The burst's first loud sample is one after the 3840 of the delay: 80.02 ms.
TEST_F(VerifyPicture, ASyncFaultIsAProblemOfTheFile) {
    const Outcome json = Shell(kProgram +
                                   " verify --json late-2-frames.mov | jq -c '[.problems[] | "
                                   "select(.kind == \"sync\") | [.atSeconds, .atTimecode]]'",
                               sFolder);
    EXPECT_EQ(hosttests::Trimmed(json.out), "[[2,null]]") << json.err;
    const Outcome text = Shell(kProgram + " verify late-2-frames.mov", sFolder);
    EXPECT_EQ(text.exitCode, 3);
    const std::size_t problems = text.out.find("\n  problems:\n");
    const std::size_t sync =
        text.out.find("\n    sync       the sound is 80.02 ms (2.00 frames) late");
    EXPECT_NE(problems, std::string::npos) << text.out;
    EXPECT_NE(sync, std::string::npos) << text.out;
    EXPECT_LT(problems, sync) << text.out;
    EXPECT_EQ(text.out.find("picture faults"), std::string::npos) << text.out;
    const Outcome clean = Shell(kProgram +
                                    " verify --json late-within-tolerance.mov | jq -c "
                                    "'[.problems[] | select(.kind == \"sync\")]'",
                                sFolder);
    EXPECT_EQ(hosttests::Trimmed(clean.out), "[]");
}

// A file is read as the file it is named, never through FFmpeg's URL
// handling: one named "pipe:0" is not standard input, one named
// "concat:nothing.mov" is not the file nothing.mov. Each is a copy of the
// bars leader, and its bars are read.
TEST_F(VerifyPicture, AFileNamedLikeAUrlIsReadAsItself) {
    for (const char* name : {"pipe:0", "concat:nothing.mov", "file:hd-copy.mov"}) {
        const Outcome verify =
            Shell("cp hd.mov " + ShellQuoted(name) + " && " + kProgram + " verify --json " +
                      ShellQuoted(name) + " </dev/null | jq -c '[.video.pattern, .video.notes]'",
                  sFolder);
        EXPECT_EQ(hosttests::Trimmed(verify.out), "[\"barsandtone-hd\",[]]") << name << verify.err;
    }
}

// A timecode tag is text from the file: escape sequences in it (a title
// and a clear) reach the terminal as visible escapes, never as themselves.
TEST_F(VerifyPicture, ATimecodeTagsControlCharactersAreShownNotSent) {
    const Outcome verify = Shell(
        "ffmpeg -v error -y -i hd.mov -map 0:v -map 0:a -c copy -metadata:s:v:0 "
        "timecode=\"$(printf '\\033]0;pwned\\007\\033[2J')\" escape.mkv && " +
            kProgram + " verify escape.mkv",
        sFolder);
    EXPECT_EQ(verify.out.find('\x1b'), std::string::npos) << verify.out;
    EXPECT_EQ(verify.out.find('\x07'), std::string::npos) << verify.out;
    EXPECT_NE(verify.out.find("  timecode: \\x1b]0;pwned\\x07\\x1b[2J"), std::string::npos)
        << verify.out;
}

// Leaders put together by ffmpeg from its sources, 25 frames a second: the
// sections to the frame, their timecodes, and where the programme starts.
struct SectionsCase {
    const char* name;
    const char* make;
    const char* sections;  // kind first-last firstTimecode, one a line
    const char* programmeStart;
};

// verify's sections of `file`, a line each ("kind first-last", then the jq
// of `more`), then the programme start's frame and timecode on one line.
Outcome VerifiedSections(const std::string& file, const std::string& more = "") {
    return Shell(kProgram + " verify --json " + file +
                     " > sections.json; jq -r '.sections[] | \"\\(.kind) "
                     "\\(.firstFrame)-\\(.lastFrame)" +
                     more +
                     "\"' sections.json; jq -r "
                     "'\"\\(.timecode.programmeStartFrame) \\(.timecode.programmeStartTimecode)\"' "
                     "sections.json",
                 gFolder);
}

TEST_F(VerifyPicture, FindsTheSectionsToTheFrame) {
    const std::string parts = "-f lavfi -i smptehdbars=size=1280x720:rate=25:duration=2 ";
    const SectionsCase cases[] = {
        {"bars-black-slate-programme",
         "-f lavfi -i color=black:size=1280x720:rate=25:duration=1 -f lavfi -i "
         "color=0x2040a0:size=1280x720:rate=25:duration=2 -f lavfi -i "
         "testsrc2=size=1280x720:rate=25:duration=2 -f lavfi -i sine=duration=7 -filter_complex "
         "'[0:v][1:v][2:v][3:v]concat=n=4:v=1:a=0[v]'",
         "bars 0-49 09:59:53:00\nblack 50-74 09:59:55:00\nslate 75-124 09:59:56:00\n"
         "programme 125-174 09:59:58:00\n",
         "125 09:59:58:00"},
        // A countdown whose frame 90 flashes with its burst, black, then programme.
        {"bars-countdown-black-programme",
         "-f lavfi -i testsrc2=size=1280x720:rate=25:duration=2 -f lavfi -i "
         "color=black:size=1280x720:rate=25:duration=1 -f lavfi -i "
         "testsrc=size=1280x720:rate=25:duration=2 -f lavfi -i "
         "\"aevalsrc='if(between(n\\,172800\\,174719)\\,0.1*sin(2*PI*1000*n/48000)\\,0)':"
         "s=48000:d=7\" -filter_complex "
         "\"[0:v][1:v][2:v][3:v]concat=n=4:v=1:a=0,drawbox=c=white:t=fill:enable='eq(n\\,90)'[v]\"",
         "bars 0-49 09:59:53:00\ncountdown 50-99 09:59:55:00\nblack 100-124 09:59:57:00\n"
         "programme 125-174 09:59:58:00\n",
         "125 09:59:58:00"},
    };
    for (const SectionsCase& c : cases) {
        const Outcome made =
            Shell("ffmpeg -v error -y " + parts + c.make +
                      " -map '[v]' -map 4:a -c:v prores_ks -profile:v 3 "
                      "-pix_fmt yuv422p10le -c:a pcm_s24le -timecode 09:59:53:00 " +
                      c.name + ".mov",
                  sFolder);
        ASSERT_EQ(made.exitCode, 0) << c.name << made.err;
        const Outcome verify =
            VerifiedSections(std::string(c.name) + ".mov", " \\(.firstTimecode)");
        EXPECT_EQ(verify.out, std::string(c.sections) + c.programmeStart + "\n")
            << c.name << verify.err;
    }
}

// Our leader, timed to end at the hour: its sections, and the programme
// starting one past its last black, at 01:00:00:00.
TEST_F(VerifyPicture, TheProgrammeStartsWhereTheLeaderEnds) {
    const Outcome verify =
        Shell(kLeader +
                  "--bars-seconds 7 --frame-size 1280x720 --timecode 00:59:52:00 hour.mov "
                  ">/dev/null && " +
                  kProgram +
                  " verify --json hour.mov | jq -r '(.sections[] | \"\\(.kind) "
                  "\\(.firstFrame)-\\(.lastFrame) \\(.firstTimecode) \\(.lastTimecode)\"), "
                  ".timecode.programmeStartFrame, .timecode.programmeStartTimecode'",
              sFolder);
    EXPECT_EQ(verify.out,
              "bars 0-174 00:59:52:00 00:59:58:24\nblack 175-199 00:59:59:00 00:59:59:24\n200\n"
              "01:00:00:00\n")
        << verify.err;
}

// Our own delivery leader whole: bars and tone, black and a countdown whose
// pop and flash are the sync frame. The pop lies after the
// line-up's black and must not move verify's clock (it once made the cycle
// 3.0025 s); the pop's first sample is a zero-phase sine's, so it reads one
// sample after the flash's first.
TEST_F(VerifyPicture, OurDeliveryLeaderPassesWithItsSyncFrame) {
    const Outcome verify =
        Shell(kProgram +
                  " leader --identify ebu-stereo-1000 --sections "
                  "bars:10,black:2,countdown:8 --frame-size 320x180 delivery.mov "
                  ">/dev/null && " +
                  kProgram +
                  " verify --json delivery.mov | jq -r '.sequence, (.cycleSeconds * 1000 | round), "
                  ".sync.flashFrame, .sync.avOffsetSamples, ([.problems[].kind] | join(\",\")), "
                  ".verdict'",
              sFolder);
    // The countdown runs 00:59:52:00 to the hour; the flash is 2 s before it.
    EXPECT_EQ(verify.out, "ebu-stereo-1000\n3000\n450\n1\n\npass\n") << verify.err;
    // Long black after the line-up tells nothing of the sequence (12 s of it
    // once made the line-up unknown).
    const Outcome black =
        Shell(kProgram +
                  " leader --identify ebu-stereo-1000 --sections bars:10,black:12 "
                  "--frame-size 320x180 black.mov >/dev/null && " +
                  kProgram + " verify --json black.mov | jq -r '.sequence, .verdict'",
              sFolder);
    EXPECT_EQ(black.out, "ebu-stereo-1000\npass\n") << black.err;
}

// Our delivery leader at 25 fps, its programme at 10:00:00:00: 6 s of bars,
// 2 s of black, a slate whose clock ticks each second, black and the
// countdown: 550 frames, so it starts 22 s before, at 09:59:38:00, and its
// sync frame is frame 500, 2 s (50 frames) before the programme's first.
const std::string kDelivery25 = kProgram +
                                " leader --identify ebu-stereo-1000 --frame-size 320x180 "
                                "--programme-start 10:00:00:00 --slate-field Title=Lights ";
const std::string kSections = " --sections bars:6,black:2,slate:5,black:1,countdown:8 ";

// The sections of leaders made by our `leader`, some altered by ffmpeg.
TEST_F(VerifyPicture, FindsOurLeadersSlateAndShortSections) {
    const SectionsCase cases[] = {
        {"ticking-slate", "LEADER25 SECTIONS ticking-slate.mov",
         "bars 0-149\nblack 150-199\nslate 200-324\nblack 325-349\ncountdown 350-500\n"
         "black 501-549\n",
         "550 10:00:00:00"},
        // A wholly different picture from frame 262 of the slate: a cut.
        {"slate-cut",
         "ffmpeg -v error -y -i ticking-slate.mov -vf "
         "\"drawbox=x=0:y=0:w=iw:h=ih:c=0x4080c0:t=fill:enable='between(n,262,324)'\" PRORES "
         "slate-cut.mov",
         "bars 0-149\nblack 150-199\nslate 200-261\nslate 262-324\nblack 325-349\n"
         "countdown 350-500\nblack 501-549\n",
         "550 10:00:00:00"},
        // 12 frames of black between the frames looked at (325 and 350):
        // 150 + 50 + 130 + 12 + 200 = 542 frames, the sync frame 492.
        {"short-black",
         "LEADER25 --sections bars:6,black:2,slate:130f,black:12f,countdown:8 short-black.mov",
         "bars 0-149\nblack 150-199\nslate 200-329\nblack 330-341\ncountdown 342-492\n"
         "black 493-541\n",
         "542 10:00:00:00"},
    };
    for (const SectionsCase& c : cases) {
        const Outcome made = Shell(
            Replaced(Replaced(Replaced(c.make, "LEADER25 ", kDelivery25), " SECTIONS ", kSections),
                     "PRORES", kProRes) +
                " >/dev/null",
            sFolder);
        ASSERT_EQ(made.exitCode, 0) << c.name << made.err;
        const Outcome verify = VerifiedSections(std::string(c.name) + ".mov");
        EXPECT_EQ(verify.out, std::string(c.sections) + c.programmeStart + "\n")
            << c.name << verify.err;
    }
}

// Where the programme starts against the timecode: --programme-start counted
// from the container's start timecode as it counts, and the sync frame 2 s
// of timecode (the 2-pop's convention: a frame of tone two seconds before the
// first frame of the programme) before it. The frames are counted by hand
// from the timecodes.
struct ProgrammeCase {
    const char* name;
    const char* make;     // from the leaders p25.mov and p2997.mov
    const char* options;  // verify's
    // programmeStartFrame, programmeStartTimecode, programmeStartErrorFrames,
    // popToProgrammeFrames, the kinds of timecode.faults and sync.faults, verdict
    const char* expected;
};

TEST_F(VerifyPicture, TheProgrammeStartIsHeldToTheTimecode) {
    // At 29.97 drop-frame from 09:58:46;00 (bars:60 is 1798 frames): 74 s
    // of timecode to 10:00:00;00, 2220 frames less the 2 that 09:59 drops,
    // 2218; the sync frame 60 frames before.
    const Outcome made =
        Shell(kDelivery25 + kSections + "p25.mov >/dev/null 2>&1 && " + kProgram +
                  " leader --identify ebu-stereo-1000 --frame-size 320x180 --rate 29.97 "
                  "--programme-start '10:00:00;00' --sections bars:60,black:2,slate:4,countdown:8 "
                  "p2997.mov >/dev/null 2>&1",
              sFolder);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const ProgrammeCase cases[] = {
        {"25", "cp p25.mov 25.mov", "", "550 10:00:00:00 null 50   pass"},
        {"25-at", "cp p25.mov 25-at.mov", "--programme-start 10:00:00:00",
         "550 10:00:00:00 0 50   pass"},
        {"25-before", "cp p25.mov 25-before.mov", "--programme-start 10:00:00:01",
         "550 10:00:00:00 -1 50 timecode  fail"},
        {"25-after", "cp p25.mov 25-after.mov", "--programme-start 09:59:59:24",
         "550 10:00:00:00 1 50 timecode  fail"},
        {"25-drop-frame", "cp p25.mov 25-drop-frame.mov", "--programme-start '10:00:00;00'",
         "550 10:00:00:00 null 50 timecode  fail"},
        // Re-timed a frame later: the programme then starts at 10:00:00:01.
        {"25-retimed",
         "ffmpeg -v error -i p25.mov -map 0:v -map 0:a -c copy -timecode 09:59:38:01 "
         "25-retimed.mov",
         "--programme-start 10:00:00:00", "550 10:00:00:01 1 50 timecode  fail"},
        // Two frames of black after the sync frame cut, picture and sound
        // (frames 510 and 511, 0.08 s from 20.4 s): the programme starts two
        // frames early, 48 after the sync frame.
        {"25-cut",
         "ffmpeg -v error -i p25.mov -vf "
         "\"select='not(between(n\\,510\\,511))',setpts=N/FRAME_RATE/TB\" "
         "-af \"aselect='not(between(t\\,20.4\\,20.479))',asetpts=N/SR/TB\" -c:v prores_ks "
         "-profile:v 3 -pix_fmt yuv422p10le -c:a pcm_s24le 25-cut.mov",
         "--programme-start 10:00:00:00", "548 09:59:59:23 -2 48 timecode,timecode  fail"},
        // The sound two frames late: the sync frame's picture stays where it was.
        {"25-late-sound",
         "ffmpeg -v error -i p25.mov -map 0:v -map 0:a -c:v copy -af 'adelay=3840S|3840S' "
         "-c:a pcm_s24le 25-late-sound.mov",
         "--programme-start 10:00:00:00", "550 10:00:00:00 0 50  sync fail"},
        // The pop's first sample is one after the flash's (a sine from its
        // zero): a sync fault under a tolerance tighter than a sample, and
        // the verdict's.
        {"25-tight", "cp p25.mov 25-tight.mov", "--sync-tolerance 0.01",
         "550 10:00:00:00 null 50  sync fail"},
        {"25-no-timecode",
         "ffmpeg -v error -i p25.mov -map 0:v -map 0:a -c copy -write_tmcd 0 25-no-timecode.mov",
         "--programme-start 10:00:00:00", "550 null null 50 timecode  fail"},
        {"2997", "cp p2997.mov 2997.mov", "--programme-start '10:00:00;00'",
         "2218 10:00:00;00 0 60   pass"},
        // Re-timed two frames on, the programme counts to 10:00:00;02; non-drop
        // counting would put --programme-start two frames off either way.
        {"2997-retimed",
         "ffmpeg -v error -i p2997.mov -map 0:v -map 0:a -c copy -timecode '09:58:46;02' "
         "2997-retimed.mov",
         "--programme-start '10:00:00;00'", "2218 10:00:00;02 2 60 timecode  fail"},
    };
    for (const ProgrammeCase& c : cases) {
        const Outcome verify = Shell(
            std::string(c.make) + " && " + kProgram + " verify --json " + c.options + " " + c.name +
                ".mov | jq -r '\"\\(.timecode.programmeStartFrame) "
                "\\(.timecode.programmeStartTimecode) \\(.timecode.programmeStartErrorFrames) "
                "\\(.timecode.popToProgrammeFrames) \\([.timecode.faults[].kind] | join(\",\")) "
                "\\([.sync.faults[].kind] | join(\",\")) \\(.verdict)\"'",
            sFolder);
        EXPECT_EQ(verify.out, std::string(c.expected) + "\n") << c.name << verify.err;
    }
    // The option's shape is checked before the file is read; a file without
    // a picture has no programme start to hold to it.
    EXPECT_EQ(Shell(kProgram + " verify --programme-start 10:00:00 p25.mov", sFolder).exitCode, 2);
    EXPECT_EQ(Shell(kProgram + " verify --programme-start 10:00:00:60 p25.mov", sFolder).exitCode,
              2);
    const Outcome sound = Shell("ffmpeg -v error -i p25.mov -vn -c:a copy p25.wav && " + kProgram +
                                    " verify --programme-start 10:00:00:00 p25.wav",
                                sFolder);
    EXPECT_EQ(sound.exitCode, 2) << sound.err;
    EXPECT_EQ(Lines(sound.err).at(0),
              "barsandtone: --programme-start needs a video file; p25.wav has no picture");
    const Outcome text = Shell(kProgram + " verify --programme-start 10:00:00:01 p25.mov", sFolder);
    EXPECT_NE(text.out.find("  programme start: frame 550, 10:00:00:00 (--programme-start "
                            "10:00:00:01); the sync frame 50 frames before it\n"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("    timecode            the programme starts at 10:00:00:00 (frame "
                            "550), not at --programme-start 10:00:00:01 (frame 551): 1 frame "
                            "early\n"),
              std::string::npos)
        << text.out;
}

TEST_F(VerifyPicture, AnAudioFileHasNoVideoMembers) {
    const Outcome verify =
        Shell("ffmpeg -v error -y -i hd.mov -vn -c:a pcm_s24le sound.wav && " + kProgram +
                  " verify --json sound.wav | jq -r '(.video, .timecode | type), .verdict'",
              sFolder);
    EXPECT_EQ(verify.out, "null\nnull\npass\n") << verify.err;
}

}  // namespace
