#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace barsandtone::media {

// One output file while it is written.
struct StagedFile {
    int descriptor;                   // open for writing; StagedOutputs closes it
    std::filesystem::path openPath;   // names the same open file, for libraries that want a
                                      // name (this process only, while the StagedOutputs lives)
    std::filesystem::path finalPath;  // where the file appears on Commit; for messages
};

// The output files of one command in one folder. Each file is written
// unnamed: no name in the folder leads to it until Commit links every
// complete file into place, so nothing half-written is ever seen under any
// name, a planted link or pipe cannot redirect or block the writing, and a
// killed command leaves nothing behind. Files not committed vanish on
// destruction, and so do the folders this object created, as far as they are
// left empty. Only one StagedOutputs at a time, in any process, holds a folder:
// it takes an advisory lock (flock) on it for its whole life. [one thread]
class StagedOutputs {
  public:
    // How files are staged before Commit.
    enum class Staging {
        kUnnamed,  // unnamed files (O_TMPFILE); hidden files where the file system lacks them
        kHidden,   // hidden files of unguessable names, created exclusively, never through a link
    };

    // What becomes of a folder that does not exist.
    enum class MissingFolder {
        kCreate,  // it is made, with its parents (an output folder)
        kRefuse,  // "no such folder" (the folder of an output file, as ffmpeg and sox say)
    };

    // Creates the folder (and its parents) when it does not exist and that is
    // wanted, and locks it. Raises MediaError when it cannot be created or does
    // not exist, is not a folder, or another command holds it.
    explicit StagedOutputs(std::filesystem::path folder, Staging staging = Staging::kUnnamed,
                           MissingFolder missing = MissingFolder::kCreate);
    ~StagedOutputs();
    StagedOutputs(const StagedOutputs&) = delete;
    StagedOutputs& operator=(const StagedOutputs&) = delete;

    // A new empty file that Commit will place as `fileName` in the folder.
    // Hidden files that a command killed before its commit left for this name
    // (where the file system has no unnamed files) are removed: no other
    // command is writing into the folder.
    // Raises MediaError when it cannot be created, when `fileName` is longer
    // than the folder's file system takes, or when it could not be replaced:
    // only a regular file or a link is, never a folder, a device, a pipe or a
    // socket.
    StagedFile Stage(const std::string& fileName);
    // Places every staged file under its name, replacing what was there, once
    // it is on the disk. Raises MediaError, before it replaces any file, when
    // the user has interrupted or a file could not be placed; the staged files
    // then vanish.
    void Commit();

    const std::filesystem::path& Folder() const { return mFolder; }
    std::filesystem::path FinalPath(const std::string& fileName) const {
        return mFolder / fileName;
    }

  private:
    struct Entry {
        int descriptor;
        std::string fileName;
        std::string hiddenName;  // empty while the file has no name
    };
    void RequireReplaceable(const std::string& fileName) const;
    void RemoveLeftovers(const std::string& fileName) const;
    int CreateUnnamed(const std::string& fileName);
    std::string LinkUnderHiddenName(const Entry& entry) const;
    [[noreturn]] void Fail(const std::string& fileName, const char* what, int error) const;
    void RemovePending() noexcept;
    void RemoveCreatedFolders() noexcept;

    std::filesystem::path mFolder;
    Staging mStaging;
    std::vector<std::filesystem::path> mCreatedFolders;  // the innermost first
    int mFolderDescriptor = -1;
    std::size_t mLongestName = 255;  // bytes of a name in the folder, as its file system allows
    std::vector<Entry> mPending;
};

}  // namespace barsandtone::media
