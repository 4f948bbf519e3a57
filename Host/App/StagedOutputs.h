#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace barsandtone {

// The output files of one command. Each is written under a temporary name in
// the output folder and renamed into place by Commit, once every file is
// complete; files not committed are removed on destruction, and so are the
// folders this object created, as far as they are left empty. Nothing half-written
// is ever seen under a final name. [one thread]
class StagedOutputs {
  public:
    // Creates the folder (and its parents) when it does not exist. Raises
    // HostError when it cannot be created or is not a folder.
    explicit StagedOutputs(std::filesystem::path folder);
    ~StagedOutputs();
    StagedOutputs(const StagedOutputs&) = delete;
    StagedOutputs& operator=(const StagedOutputs&) = delete;

    // The temporary path under which to write the file that will be `fileName`.
    std::filesystem::path Stage(const std::string& fileName);
    // Renames every staged file to its final name, in staging order. Raises
    // HostError for the first that fails; the files not yet renamed are removed.
    void Commit();

    const std::filesystem::path& Folder() const { return mFolder; }
    std::filesystem::path FinalPath(const std::string& fileName) const {
        return mFolder / fileName;
    }

  private:
    struct Entry {
        std::filesystem::path temporary;
        std::filesystem::path final;
    };
    void RemovePending() noexcept;

    std::filesystem::path mFolder;
    std::vector<std::filesystem::path> mCreatedFolders;  // the innermost first
    std::vector<Entry> mPending;
};

}  // namespace barsandtone
