/*
 * Stages a command's output files under temporary names, then renames them into place together.
 * The constructor notes which folders are missing and creates them, Stage hands out paths to write
 * to, and Commit must follow once the writing is done. Without Commit the destructor undoes both.
 */
#include "StagedOutputs.h"

#include <unistd.h>

#include <system_error>

#include "HostErrors.h"

namespace barsandtone {
namespace fs = std::filesystem;

StagedOutputs::StagedOutputs(fs::path folder) : mFolder(std::move(folder)) {
    std::error_code error;
    fs::path missing = mFolder.lexically_normal();
    if (!missing.has_filename()) missing = missing.parent_path();
    // This must run before create_directories, while the gaps still show. With only a present,
    // a/b/c records a/b/c, then a/b.
    for (; !missing.empty() && !fs::exists(missing, error); missing = missing.parent_path()) {
        mCreatedFolders.push_back(missing);
    }
    fs::create_directories(mFolder, error);
    if (error) {
        throw HostError("cannot create the output folder " + mFolder.string() + ": " +
                        error.message());
    }
    if (!fs::is_directory(mFolder, error)) {
        throw HostError("the output folder " + mFolder.string() + " is not a folder");
    }
}

StagedOutputs::~StagedOutputs() {
    RemovePending();
    for (const fs::path& folder : mCreatedFolders) {
        std::error_code error;
        // A folder that stays keeps its parents non-empty, so the first failure ends the loop.
        if (!fs::is_empty(folder, error) || error || !fs::remove(folder, error)) break;
    }
}

fs::path StagedOutputs::Stage(const std::string& fileName) {
    // The same folder keeps the rename within one file system; the process id keeps concurrent
    // runs apart.
    const fs::path temporary =
        mFolder / ("." + fileName + ".partial-" + std::to_string(static_cast<long>(getpid())));
    mPending.push_back({temporary, mFolder / fileName});
    return temporary;
}

void StagedOutputs::Commit() {
    while (!mPending.empty()) {
        const Entry& entry = mPending.front();
        std::error_code error;
        fs::rename(entry.temporary, entry.final, error);
        if (error) {
            // The message is built first because RemovePending destroys what entry refers to.
            const std::string message =
                "cannot write " + entry.final.string() + ": " + error.message();
            RemovePending();
            throw HostError(message);
        }
        mPending.erase(mPending.begin());
    }
    mCreatedFolders.clear();
}

void StagedOutputs::RemovePending() noexcept {
    for (const Entry& entry : mPending) {
        std::error_code ignored;
        fs::remove(entry.temporary, ignored);
    }
    mPending.clear();
}

}  // namespace barsandtone
