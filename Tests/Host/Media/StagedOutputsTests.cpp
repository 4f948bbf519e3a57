// The staged output files: written unnamed or hidden, placed together on
// commit, and gone with the folders made for them when not committed.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Base/HostErrors.h"
#include "Media/StagedOutputs.h"
#include "ScratchFolder.h"

namespace {

using barsandtone::HostError;
using barsandtone::media::StagedFile;
using barsandtone::media::StagedOutputs;
namespace fs = std::filesystem;

// Each behaviour with unnamed files and with hidden ones, which the staging
// falls back to where a file system has no unnamed files.
class StagedOutputsTest : public testing::TestWithParam<StagedOutputs::Staging> {
  protected:
    // Removes the folder and does not make it again, so each test starts with mRoot missing. Tests
    // that need it create it themselves; the others leave that to StagedOutputs.
    void SetUp() override {
        mRoot = hosttests::ScratchFolder();
        fs::remove_all(mRoot);
    }
    void TearDown() override { fs::remove_all(mRoot); }

    // Writes through openPath, because nothing stands under finalPath until the commit. The
    // temporary stream is closed at the end of the statement, so the text has left its buffer
    // before a following Commit.
    static void WriteText(const StagedFile& file, const char* text) {
        std::ofstream(file.openPath) << text;
    }
    static void WriteText(const fs::path& file, const char* text) { std::ofstream(file) << text; }
    // Copies the bytes as they are, white space included. A file that cannot be opened reads as an
    // empty string, so only a comparison with non-empty text proves that it is there.
    static std::string ReadText(const fs::path& file) {
        std::ifstream in(file);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Lists hidden names too, since directory_iterator leaves out only "." and "..". The tests
    // rely on this to see leftover staging files.
    static std::vector<std::string> Names(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        // The order of a directory listing is unspecified, so expected lists must be sorted the
        // same way.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path mRoot;
};

INSTANTIATE_TEST_SUITE_P(Staging, StagedOutputsTest,
                         testing::Values(StagedOutputs::Staging::kUnnamed,
                                         StagedOutputs::Staging::kHidden),
                         [](const testing::TestParamInfo<StagedOutputs::Staging>& info) {
                             // The returned text becomes part of the test's name, so it must
                             // differ for each value and hold only letters, digits or underscores.
                             return info.param == StagedOutputs::Staging::kUnnamed ? "Unnamed"
                                                                                   : "Hidden";
                         });

TEST_P(StagedOutputsTest, CommittedFilesAppearUnderTheirNames) {
    const fs::path folder = mRoot / "a" / "b";
    {
        // The inner scope destroys the outputs before the last checks, which shows that the
        // clean-up after a commit leaves the placed file and its new folders alone.
        StagedOutputs outputs(folder, GetParam());
        const StagedFile staged = outputs.Stage("x.txt");
        EXPECT_EQ(staged.finalPath, folder / "x.txt");
        WriteText(staged, "done");
        EXPECT_FALSE(fs::exists(folder / "x.txt"));
        outputs.Commit();
    }
    EXPECT_EQ(Names(folder), std::vector<std::string>{"x.txt"});
    EXPECT_EQ(ReadText(folder / "x.txt"), "done");
}

TEST_P(StagedOutputsTest, WhileWrittenAFileHasNoNameOrAHiddenOne) {
    fs::create_directories(mRoot);
    StagedOutputs outputs(mRoot, GetParam());
    WriteText(outputs.Stage("x.txt"), "half");
    const std::vector<std::string> names = Names(mRoot);
    // An unnamed file has no entry in the folder at all, while a hidden one shows up as a single
    // dot name.
    if (GetParam() == StagedOutputs::Staging::kUnnamed) {
        EXPECT_TRUE(names.empty());
    } else {
        ASSERT_EQ(names.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // that the name begins with ".x.txt.".
        EXPECT_EQ(names[0].rfind(".x.txt.", 0), 0u) << names[0];
    }
}

TEST_P(StagedOutputsTest, UncommittedFilesAndTheCreatedFoldersVanish) {
    fs::create_directories(mRoot);
    {
        // The trailing slash gives the path an empty last part, and "new" and "deeper" must both
        // still be removed. mRoot was there before and has to stay.
        StagedOutputs outputs(mRoot / "new" / "deeper/", GetParam());
        WriteText(outputs.Stage("x.txt"), "half");
    }
    EXPECT_FALSE(fs::exists(mRoot / "new"));
    EXPECT_TRUE(fs::exists(mRoot));
}

// The folders made are those the path walks through, ".." and all.
TEST_P(StagedOutputsTest, FoldersMadeOnTheWayThroughDotDotVanishToo) {
    fs::create_directories(mRoot / "existing");
    {
        // The path ends up in existing/x, but the system can only step through "new/.." if "new"
        // exists, so it is made as well. On leaving, "new" and "x" go and "existing" stays, empty.
        StagedOutputs outputs(mRoot / "new" / ".." / "existing" / "x", GetParam());
        WriteText(outputs.Stage("x.txt"), "half");
        EXPECT_TRUE(fs::is_directory(mRoot / "new"));
    }
    EXPECT_EQ(Names(mRoot), std::vector<std::string>{"existing"});
    EXPECT_TRUE(fs::is_empty(mRoot / "existing"));
}

TEST_P(StagedOutputsTest, AnExistingFolderAndItsFilesStay) {
    fs::create_directories(mRoot);
    WriteText(mRoot / "old.txt", "old");
    {
        StagedOutputs outputs(mRoot, GetParam());
        WriteText(outputs.Stage("x.txt"), "half");
    }
    EXPECT_EQ(Names(mRoot), std::vector<std::string>{"old.txt"});
}

TEST_P(StagedOutputsTest, AFolderInTheWayOfAFileIsFoundWhenItIsStaged) {
    fs::create_directories(mRoot / "first.txt");
    StagedOutputs outputs(mRoot, GetParam());
    EXPECT_THROW(outputs.Stage("first.txt"), HostError);
}

// A file that cannot be placed stops the commit before any file is replaced.
TEST_P(StagedOutputsTest, ACommitThatCannotPlaceEveryFilePlacesNone) {
    fs::create_directories(mRoot);
    WriteText(mRoot / "first.txt", "old");
    StagedOutputs outputs(mRoot, GetParam());
    WriteText(outputs.Stage("first.txt"), "1");
    WriteText(outputs.Stage("second.txt"), "2");
    // The folder is made only after both files were staged, so Stage could not have met it and the
    // commit has to find it.
    fs::create_directories(mRoot / "second.txt");
    EXPECT_THROW(outputs.Commit(), HostError);
    EXPECT_EQ(ReadText(mRoot / "first.txt"), "old");
    // The outputs are still alive here, so the failed commit itself has already removed the hidden
    // files; they would be listed otherwise.
    EXPECT_EQ(Names(mRoot), (std::vector<std::string>{"first.txt", "second.txt"}));
}

// A planted link under a final name is replaced, never followed.
TEST_P(StagedOutputsTest, ALinkUnderTheFinalNameIsReplacedNotFollowed) {
    fs::create_directories(mRoot);
    WriteText(mRoot / "victim.txt", "keep");
    fs::create_symlink(mRoot / "victim.txt", mRoot / "x.txt");
    StagedOutputs outputs(mRoot, GetParam());
    WriteText(outputs.Stage("x.txt"), "new");
    outputs.Commit();
    // ReadText follows links and would read "new" through a kept link too, so the link itself and
    // the victim's text are checked as well.
    EXPECT_FALSE(fs::is_symlink(mRoot / "x.txt"));
    EXPECT_EQ(ReadText(mRoot / "x.txt"), "new");
    EXPECT_EQ(ReadText(mRoot / "victim.txt"), "keep");
}

// What may stand under an output name and is no regular file; made by any user.
struct SpecialFile {
    const char* kind;  // as the refusal names it
    void (*make)(const fs::path& at);
};

// Bound under a short name, as a socket's address must be, and moved into place.
void MakeSocket(const fs::path& at) {
    // The process id keeps test programs that run at the same time from binding the same name.
    const fs::path bound = fs::path(testing::TempDir()) / ("bt" + std::to_string(getpid()));
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less leaves room for the terminating zero that strcpy adds.
    ASSERT_LT(bound.string().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, bound.c_str());
    ASSERT_EQ(bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // Closing the socket leaves its name in the file system, so there is still a node to move. The
    // rename works only if the temporary folder and the target are on the same file system.
    close(socket);
    fs::rename(bound, at);
}

const SpecialFile kSpecialFiles[] = {
    {"a named pipe", [](const fs::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }},
    {"a socket", MakeSocket},
};

// Neither at Stage nor at Commit is anything but a regular file or a link replaced.
TEST_P(StagedOutputsTest, APipeOrASocketUnderTheNameIsRefusedAndStays) {
    fs::create_directories(mRoot);
    for (const SpecialFile& special : kSpecialFiles) {
        SCOPED_TRACE(special.kind);
        const fs::path atStage = mRoot / "staged.txt";
        const fs::path atCommit = mRoot / "committed.txt";
        special.make(atStage);
        {
            StagedOutputs outputs(mRoot, GetParam());
            try {
                outputs.Stage("staged.txt");
                ADD_FAILURE() << "staged over " << special.kind;
            } catch (const HostError& error) {
                EXPECT_EQ(std::string(error.what()),
                          "cannot replace " + atStage.string() + ": it is " + special.kind);
            }
            // A refused Stage leaves the object usable: the same outputs take another file
            // afterwards.
            WriteText(outputs.Stage("committed.txt"), "new");
            // Made between staging and commit, so this time the refusal has to come from Commit.
            special.make(atCommit);
            EXPECT_THROW(outputs.Commit(), HostError);
        }
        // Looked at after the outputs are gone, so neither the refusal nor the clean-up may have
        // removed them.
        for (const fs::path& file : {atStage, atCommit}) {
            // Asks for the type without opening the file; opening a pipe to read it would wait for
            // a writer.
            const fs::file_type kept = fs::symlink_status(file).type();
            EXPECT_TRUE(kept == fs::file_type::fifo || kept == fs::file_type::socket) << file;
            // Both names must be free again before the next kind is made under them.
            fs::remove(file);
        }
        EXPECT_EQ(Names(mRoot), std::vector<std::string>{});
    }
}

// A device node as root, who could otherwise replace one.
TEST_P(StagedOutputsTest, ADeviceUnderTheNameIsRefusedAndStays) {
    if (geteuid() != 0) GTEST_SKIP() << "only root makes device nodes";
    fs::create_directories(mRoot);
    const fs::path null = mRoot / "null";
    ASSERT_EQ(mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    StagedOutputs outputs(mRoot, GetParam());
    try {
        outputs.Stage("null");
        ADD_FAILURE() << "staged over a character device";
    } catch (const HostError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "cannot replace " + null.string() + ": it is a character device");
    }
    EXPECT_EQ(fs::symlink_status(null).type(), fs::file_type::character);
}

// Names up to the file system's longest commit, hidden names and all; a
// longer one is refused when it is staged.
TEST_P(StagedOutputsTest, TheLongestNameTheFileSystemTakesIsCommittedALongerOneRefused) {
    fs::create_directories(mRoot);
    const long longest = pathconf(mRoot.c_str(), _PC_NAME_MAX);
    // Also stops the test when pathconf reports no limit or an error, as it then returns -1.
    ASSERT_GT(longest, 20);
    // Some in two-byte characters, whose hidden names must not cut one in two.
    const std::string ascii(static_cast<std::size_t>(longest), 'n');
    std::string accented;
    while (accented.size() + 2 <= static_cast<std::size_t>(longest)) accented += "\xc3\xa9";
    // Fills up an odd limit: with 255 bytes, 127 two-byte characters make 254 and the "x" makes
    // 255.
    if (accented.size() < static_cast<std::size_t>(longest)) accented += "x";
    {
        StagedOutputs outputs(mRoot, GetParam());
        WriteText(outputs.Stage(ascii), "a");
        WriteText(outputs.Stage(accented), "b");
        const std::string tooLong = ascii + "n";
        try {
            outputs.Stage(tooLong);
            ADD_FAILURE() << "a name of " << tooLong.size() << " bytes was staged";
        } catch (const HostError& error) {
            EXPECT_NE(
                std::string(error.what()).find("is " + std::to_string(longest + 1) + " bytes long"),
                std::string::npos)
                << error.what();
        }
        // With hidden staging the folder now holds the temporary names, which must keep within the
        // limit although the final names already use all of it.
        for (const std::string& name : Names(mRoot)) {
            EXPECT_LE(name.size(), static_cast<std::size_t>(longest));
        }
        outputs.Commit();
    }
    std::vector<std::string> expected = {accented, ascii};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(mRoot), expected);
    EXPECT_EQ(ReadText(mRoot / ascii), "a");
}

// What a command killed before its commit leaves where the file system has no
// unnamed files is cleared by the next command that writes that name there;
// names that only look alike, and what is no regular file, stay.
TEST_P(StagedOutputsTest, HiddenLeftoversOfTheNameAreClearedWhenItIsStagedAgain) {
    // A folder whose name has exactly the form of a leftover; it stays because it is no regular
    // file.
    fs::create_directories(mRoot / ".x.txt.0123456789abcde0");
    const char* kLeftover = ".x.txt.0123456789abcdef";
    // Each name misses the leftover's form in one way: capital digits, a folder, one digit too
    // many, no hexadecimal digits, another file's name, no leading dot.
    const std::vector<std::string> kept = {".x.txt.0123456789ABCDEF",  ".x.txt.0123456789abcde0",
                                           ".x.txt.0123456789abcdef0", ".x.txt.keep",
                                           ".y.txt.0123456789abcdef",  "x.txt.0123456789abcdef"};
    for (const std::string& name : kept) {
        // The folder made above is in the list as well and must not be written to.
        if (!fs::exists(mRoot / name)) WriteText(mRoot / name, "keep");
    }
    WriteText(mRoot / kLeftover, "half");
    {
        StagedOutputs outputs(mRoot, GetParam());
        WriteText(outputs.Stage("x.txt"), "new");
        // Checked before the commit, so the leftover is gone by the time Stage returns.
        EXPECT_FALSE(fs::exists(mRoot / kLeftover));
        outputs.Commit();
    }
    std::vector<std::string> expected = kept;
    expected.push_back("x.txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(mRoot), expected);
}

TEST_P(StagedOutputsTest, AMissingFolderIsMadeOrRefusedAsAsked) {
    const fs::path folder = mRoot / "new";
    try {
        StagedOutputs outputs(folder, GetParam(), StagedOutputs::MissingFolder::kRefuse);
        ADD_FAILURE() << "a missing folder was let in";
    } catch (const HostError& error) {
        EXPECT_EQ(std::string(error.what()), "no such folder: " + folder.string());
    }
    // Not even the parent was made before the refusal.
    EXPECT_FALSE(fs::exists(mRoot));
    StagedOutputs outputs(folder, GetParam(), StagedOutputs::MissingFolder::kCreate);
    // The folder and its missing parent are there once the constructor returns, before anything is
    // staged.
    EXPECT_TRUE(fs::is_directory(folder));
}

TEST_P(StagedOutputsTest, OneHolderOfAFolderAtATime) {
    fs::create_directories(mRoot);
    {
        StagedOutputs first(mRoot, GetParam());
        try {
            // The hold works between two objects of one process too, not just between two
            // commands.
            StagedOutputs second(mRoot, GetParam());
            ADD_FAILURE() << "a second holder was let in";
        } catch (const HostError& error) {
            EXPECT_NE(std::string(error.what()).find("another command is writing into"),
                      std::string::npos)
                << error.what();
        }
    }
    // The first holder ended with its scope, and that alone must free the folder.
    EXPECT_NO_THROW(StagedOutputs(mRoot, GetParam()));
}

TEST_P(StagedOutputsTest, AFileInTheWayOfTheFolderIsReported) {
    fs::create_directories(mRoot);
    WriteText(mRoot / "file", "x");
    EXPECT_THROW(StagedOutputs(mRoot / "file", GetParam()), HostError);
    // Here the file stands where a parent folder is needed, so "below" cannot be made.
    EXPECT_THROW(StagedOutputs(mRoot / "file" / "below", GetParam()), HostError);
}

}  // namespace
