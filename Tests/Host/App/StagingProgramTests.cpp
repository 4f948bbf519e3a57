// How the program writes its files, under attack and bad luck: planted names
// and pipes, a killed run, a held folder, renders racing into one folder, a
// file that cannot be placed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "HostProgram.h"

namespace {

namespace fs = std::filesystem;

using hosttests::FinishProgram;
using hosttests::HostProgram;
using hosttests::kHangSeconds;
using hosttests::Outcome;
using hosttests::ReadFile;
using hosttests::StartProgram;

// Whether the process opens a file in the folder within kHangSeconds: a render
// has then begun to write its audio.
bool WaitUntilWritingInto(pid_t pid, const fs::path& folder) {
    // The steady clock keeps the limit from moving when the system time is set.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kHangSeconds);
    // Linux keeps one symbolic link here for each descriptor the process has open, pointing at the
    // path of the open file.
    const fs::path descriptors = "/proc/" + std::to_string(pid) + "/fd";
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code error;
        // The links hold resolved absolute paths, so the folder has to be resolved too before
        // comparing. It may not exist until the render makes it: real is then empty, and the next
        // round tries again.
        const fs::path real = fs::canonical(folder, error);
        for (fs::directory_iterator entry(descriptors, error), end; !error && entry != end;
             entry.increment(error)) {
            // A descriptor closed since the listing makes this fail; increment() then resets the
            // error, so the scan goes on. Only the parent is compared, so a file counts under
            // whatever name it has, but the folder's own descriptor does not. The check for an
            // empty real matters: a pipe reads as "pipe:[123]", whose parent path is empty and
            // would equal it.
            const fs::path target = fs::read_symlink(entry->path(), error);
            if (!error && !real.empty() && target.parent_path() == real) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// An hour of audio a sample a request: still under way when the test acts.
std::vector<std::string> LongRender(const fs::path& folder) {
    return {"render", "--duration", "3600", "--block-size", "1", folder.string()};
}

// Sorted, since a directory is listed in no particular order. Names that start with a dot are
// listed too, so a staging file left behind fails the comparisons.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// What is planted under the name that a host staging under predictable names
// (".audio.wav.partial-PID") would write to.
struct PlantedName {
    const char* name;
    const char* fileName;
    // Makes the obstacle at the first path; only the link uses the victim.
    void (*plant)(const fs::path& at, const fs::path& victim);
};

// Opening the link for writing would follow it and overwrite the victim.
void PlantLink(const fs::path& at, const fs::path& victim) {
    fs::create_symlink(victim, at);
}
// Opening a pipe for writing waits for a reader, and none ever comes, so a render that opened it
// would hang.
void PlantPipe(const fs::path& at, const fs::path&) {
    mkfifo(at.c_str(), 0600);
}

// clang-format off
const PlantedName kPlantedNames[] = {
    {"ALinkForTheAudio",    "audio.wav",    PlantLink},
    {"ALinkForTheFrame",    "frame.png",    PlantLink},
    {"APipeForTheFrame",    "frame.png",    PlantPipe},
    {"APipeForTheWaveform", "waveform.png", PlantPipe},
};
// clang-format on

class HostProgramPlantedName : public HostProgram,
                               public testing::WithParamInterface<PlantedName> {};

TEST_P(HostProgramPlantedName, NeitherRedirectsNorBlocksTheRender) {
    const PlantedName& planted = GetParam();
    const fs::path dir = mRoot / "clip";
    const fs::path victim = mRoot / "victim.txt";
    fs::create_directories(dir);
    std::ofstream(victim) << "keep";
    const pid_t pid = StartProgram(
        mRoot, {"render", "--duration", "0.1", "--frame-size", "64x36", dir.string()}, [&] {
            // The name must end in the render's own PID, which getpid() gives only in the process
            // that becomes the render: exec keeps the PID. With PID 4321 the audio's name is
            // ".audio.wav.partial-4321".
            const std::string name = std::string(planted.fileName) + ".partial-";
            planted.plant(dir / ("." + name + std::to_string(getpid())), victim);
        });
    const Outcome outcome = FinishProgram(mRoot, pid);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(ReadFile(victim), "keep");
    for (const char* file : {"audio.wav", "frame.png", "waveform.png"}) {
        // symlink_status does not follow links, so a planted link or pipe moved into place fails
        // here even if it leads to a regular file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / file))) << file;
    }
}

INSTANTIATE_TEST_SUITE_P(Hostile, HostProgramPlantedName, testing::ValuesIn(kPlantedNames),
                         [](const testing::TestParamInfo<PlantedName>& info) {
                             // The name becomes part of the test's name, so it must be unique and
                             // hold only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

TEST_F(HostProgram, AKilledRenderLeavesNothingInTheFolder) {
    const fs::path dir = mRoot / "clip";
    fs::create_directories(dir);
    const pid_t pid = StartProgram(mRoot, LongRender(dir));
    // EXPECT rather than ASSERT: if the wait fails, the hour-long render must still be killed and
    // finished below.
    EXPECT_TRUE(WaitUntilWritingInto(pid, dir));
    kill(pid, SIGKILL);
    FinishProgram(mRoot, pid);
    EXPECT_EQ(Names(dir), std::vector<std::string>{});
}

// SIGKILL gives no chance to clean up: the folders the render made stay, empty
// (as the README says), and the next render into them works.
TEST_F(HostProgram, AKilledRenderLeavesOnlyTheEmptyFoldersItMade) {
    const fs::path dir = mRoot / "new" / "clip";
    const pid_t pid = StartProgram(mRoot, LongRender(dir));
    // The folder is not there yet: a match also shows that the render has made it.
    EXPECT_TRUE(WaitUntilWritingInto(pid, dir));
    kill(pid, SIGKILL);
    FinishProgram(mRoot, pid);
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_EQ(Names(dir), std::vector<std::string>{});
    Render("new/clip", {"--duration", "0.1", "--frame-size", "64x36"});
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"audio.wav", "frame.png", "waveform.png"}));
}

TEST_F(HostProgram, AFolderThatAnotherCommandHoldsIsRefusedAndKept) {
    const fs::path dir = mRoot / "clip";
    fs::create_directories(dir);
    std::ofstream(dir / "audio.wav") << "an older file";
    // A flock belongs to this opening of the folder, so it conflicts with a lock the program takes
    // through its own, and lasts until the descriptor is closed.
    const int held = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    const Outcome refused = Run({"render", "--duration", "0.1", dir.string()});
    // Must come before the last render, which shows that the lock alone stood in the way.
    close(held);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("another command is writing into " + dir.string()),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(Names(dir), std::vector<std::string>{"audio.wav"});
    // Compared inside EXPECT_TRUE, so that a failure does not print a whole WAV file.
    EXPECT_TRUE(ReadFile(dir / "audio.wav") == "an older file") << "audio.wav was replaced";
    Render("clip", {"--duration", "0.1"});
}

// Which render the files of a folder come from: the audio's length and the
// widths of the two pictures.
struct FileSet {
    std::uintmax_t audioBytes;
    uint32_t frameWidth, waveformWidth;
    bool operator==(const FileSet&) const = default;
};

// A PNG starts with an 8-byte signature, then the IHDR chunk's length and type of 4 bytes each;
// the width follows in bytes 16 to 19, highest byte first. Bytes 0, 0, 0, 8 give 8. The cast keeps
// a byte of 128 or more from being sign-extended. A file too short to hold a width gives 0.
uint32_t PngWidth(const fs::path& file) {
    const std::string bytes = ReadFile(file);
    if (bytes.size() < 20) return 0;
    uint32_t width = 0;
    for (int i = 16; i < 20; ++i) width = (width << 8) | static_cast<uint8_t>(bytes[i]);
    return width;
}

// file_size throws when audio.wav is missing, so call this only after a render has succeeded.
FileSet FileSetIn(const fs::path& folder) {
    return {fs::file_size(folder / "audio.wav"), PngWidth(folder / "frame.png"),
            PngWidth(folder / "waveform.png")};
}

// Pairs of renders into one folder, each pair started together: tiny clips,
// a few seconds for all (under the sanitizers a quarter of a minute).
constexpr int kRacingPairs = 200;

TEST_F(HostProgram, RendersRacingIntoOneFolderNeverLeaveAMixedSet) {
    const fs::path dir = mRoot / "clip";
    const auto clip = [](const char* seconds, const char* size, const fs::path& folder) {
        return std::vector<std::string>{"render",          seconds, "--frame-size", size,
                                        "--waveform-size", size,    folder.string()};
    };
    // The two differ in all three files: widths of 4 and 4 against 8 and 8, and audio of different
    // lengths. A mix such as 4 and 8 therefore matches neither reference set.
    const std::vector<std::string> first = clip("--duration=0.001", "4x2", dir);
    const std::vector<std::string> second = clip("--duration=0.002", "8x2", dir);
    Render("first", {"--duration=0.001", "--frame-size", "4x2", "--waveform-size", "4x2"});
    Render("second", {"--duration=0.002", "--frame-size", "8x2", "--waveform-size", "8x2"});
    const FileSet firstSet = FileSetIn(mRoot / "first");
    const FileSet secondSet = FileSetIn(mRoot / "second");
    // With equal reference sets a mixed folder could not be told from a whole one.
    ASSERT_FALSE(firstSet == secondSet);
    fs::create_directories(dir);
    for (int pair = 0; pair < kRacingPairs; ++pair) {
        const pid_t one = StartProgram(mRoot, first);
        // Started before the first is waited for, so that the two can overlap.
        const pid_t other = StartProgram(mRoot, second);
        int done = 0;
        // Both have finished before the folder is looked at. One of them may be refused because
        // the other holds the folder; any other failure counts.
        for (const Outcome& outcome : {FinishProgram(mRoot, one), FinishProgram(mRoot, other)}) {
            done += outcome.exitCode == 0;
            EXPECT_TRUE(outcome.exitCode == 0 ||
                        (outcome.exitCode == 1 &&
                         outcome.err.find("another command is writing into") != std::string::npos))
                << outcome.err;
        }
        ASSERT_GE(done, 1) << "pair " << pair;
        // The folder is not emptied between pairs, so from the second pair on the renders replace
        // an earlier set, and leftovers of that one would show as well.
        const FileSet set = FileSetIn(dir);
        ASSERT_TRUE(set == firstSet || set == secondSet)
            << "pair " << pair << ": audio of " << set.audioBytes << " bytes, frame "
            << set.frameWidth << " wide, waveform " << set.waveformWidth << " wide";
        ASSERT_EQ(Names(dir), (std::vector<std::string>{"audio.wav", "frame.png", "waveform.png"}));
    }
}

TEST_F(HostProgram, AFileThatCouldNotBePlacedStopsTheRenderBeforeAnyIsReplaced) {
    const fs::path dir = mRoot / "clip";
    // A folder under the picture's name cannot be replaced by a file. The older audio.wav beside
    // it shows whether anything was replaced before the render gave up.
    fs::create_directories(dir / "frame.png");
    std::ofstream(dir / "audio.wav") << "an older file";
    const Outcome outcome = Run({"render", "--duration", "0.1", dir.string()});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(
        outcome.err.find("cannot replace " + (dir / "frame.png").string() + ": it is a folder"),
        std::string::npos)
        << outcome.err;
    EXPECT_TRUE(ReadFile(dir / "audio.wav") == "an older file") << "audio.wav was replaced";
    // No waveform.png: the render added nothing either.
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"audio.wav", "frame.png"}));
}

TEST_F(HostProgram, AFailedRenderRemovesTheFoldersItMadeAlsoBeforeADotDot) {
    fs::create_directories(mRoot / "out" / "existing");
    // The path keeps its "..": the system can only resolve "new/.." once "new" exists, so the
    // render has to make "out/new" as well as "out/existing/x". Both must go when it fails, while
    // "existing", which was there before, stays.
    const Outcome outcome = Run({"render", "--module", THROWING_FRAME_MODULE, "--duration", "0.1",
                                 (mRoot / "out" / "new" / ".." / "existing" / "x").string()});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(Names(mRoot / "out"), std::vector<std::string>{"existing"});
    EXPECT_TRUE(fs::is_empty(mRoot / "out" / "existing"));
}

}  // namespace
