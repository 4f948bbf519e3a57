// The staged output files: written unnamed or hidden, placed together on
// commit, and gone with the folders made for them when not committed.

#include <gtest/gtest.h>

#include <algorithm>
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
    void SetUp() override {
        mRoot = hosttests::ScratchFolder();
        fs::remove_all(mRoot);
    }
    void TearDown() override { fs::remove_all(mRoot); }

    static void WriteText(const StagedFile& file, const char* text) {
        std::ofstream(file.openPath) << text;
    }
    static void WriteText(const fs::path& file, const char* text) { std::ofstream(file) << text; }
    static std::string ReadText(const fs::path& file) {
        std::ifstream in(file);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static std::vector<std::string> Names(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path mRoot;
};

INSTANTIATE_TEST_SUITE_P(Staging, StagedOutputsTest,
                         testing::Values(StagedOutputs::Staging::kUnnamed,
                                         StagedOutputs::Staging::kHidden),
                         [](const testing::TestParamInfo<StagedOutputs::Staging>& info) {
                             return info.param == StagedOutputs::Staging::kUnnamed ? "Unnamed"
                                                                                   : "Hidden";
                         });

TEST_P(StagedOutputsTest, CommittedFilesAppearUnderTheirNames) {
    const fs::path folder = mRoot / "a" / "b";
    {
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
    if (GetParam() == StagedOutputs::Staging::kUnnamed) {
        EXPECT_TRUE(names.empty());
    } else {
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(names[0].rfind(".x.txt.", 0), 0u) << names[0];
    }
}

TEST_P(StagedOutputsTest, UncommittedFilesAndTheCreatedFoldersVanish) {
    fs::create_directories(mRoot);
    {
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
    fs::create_directories(mRoot / "second.txt");
    EXPECT_THROW(outputs.Commit(), HostError);
    EXPECT_EQ(ReadText(mRoot / "first.txt"), "old");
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
    EXPECT_FALSE(fs::is_symlink(mRoot / "x.txt"));
    EXPECT_EQ(ReadText(mRoot / "x.txt"), "new");
    EXPECT_EQ(ReadText(mRoot / "victim.txt"), "keep");
}

TEST_P(StagedOutputsTest, OneHolderOfAFolderAtATime) {
    fs::create_directories(mRoot);
    {
        StagedOutputs first(mRoot, GetParam());
        try {
            StagedOutputs second(mRoot, GetParam());
            ADD_FAILURE() << "a second holder was let in";
        } catch (const HostError& error) {
            EXPECT_NE(std::string(error.what()).find("another command is writing into"),
                      std::string::npos)
                << error.what();
        }
    }
    EXPECT_NO_THROW(StagedOutputs(mRoot, GetParam()));
}

TEST_P(StagedOutputsTest, AFileInTheWayOfTheFolderIsReported) {
    fs::create_directories(mRoot);
    WriteText(mRoot / "file", "x");
    EXPECT_THROW(StagedOutputs(mRoot / "file", GetParam()), HostError);
    EXPECT_THROW(StagedOutputs(mRoot / "file" / "below", GetParam()), HostError);
}

}  // namespace
