#include "Media/StagedOutputs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <random>

#include "Base/Interruption.h"
#include "Media/MediaError.h"

namespace barsandtone::media {
namespace fs = std::filesystem;
namespace {

// Enough tries to get past any number of names planted by guessing.
constexpr int kNameAttempts = 100;

std::string DescriptorPath(int descriptor) {
    return "/proc/self/fd/" + std::to_string(descriptor);
}

// What a hidden name adds to the front of its file's name: ".", and after it
// "." and 16 hexadecimal digits.
constexpr std::size_t kHiddenSuffixLength = 17;
constexpr std::size_t kHiddenNameExtra = 1 + kHiddenSuffixLength;

// ".audio.wav" for "audio.wav": the front of the hidden names beside the file,
// cut (at a whole UTF-8 character) so that they fit in `longestName` bytes.
std::string HiddenPrefix(const std::string& fileName, std::size_t longestName) {
    std::size_t kept = std::min(fileName.size(), longestName - kHiddenNameExtra);
    while (kept > 0 && kept < fileName.size() && (fileName[kept] & 0xC0) == 0x80) --kept;
    std::string prefix(1, '.');
    prefix.append(fileName, 0, kept);
    return prefix;
}

// ".audio.wav.3f2a...": hidden, beside the file it becomes, and not guessable.
std::string HiddenName(const std::string& fileName, std::size_t longestName) {
    std::random_device random;
    const uint64_t number = (uint64_t{random()} << 32) | random();
    char suffix[kHiddenSuffixLength + 1];
    std::snprintf(suffix, sizeof suffix, ".%016" PRIx64, number);
    return HiddenPrefix(fileName, longestName) + suffix;
}

// The kind of a file that the commit never replaces, as its refusal names it.
const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// Creates each missing folder of the path as written, so that a ".." walks
// through the folder it follows, and answers the real path of each folder
// made, the innermost first. Raises MediaError, after removing those, when one
// cannot be made.
std::vector<fs::path> CreateFolders(const fs::path& folder) {
    std::vector<fs::path> created;
    fs::path prefix;
    for (const fs::path& part : folder) {
        if (part.empty()) continue;
        prefix /= part;
        if (mkdir(prefix.c_str(), 0777) == 0) {
            std::error_code unresolved;
            const fs::path real = fs::canonical(prefix, unresolved);
            created.insert(created.begin(), unresolved ? fs::absolute(prefix) : real);
        } else if (errno != EEXIST) {
            const int error = errno;
            for (const fs::path& made : created) rmdir(made.c_str());
            throw MediaError("cannot create the output folder " + folder.string() + ": " +
                             std::strerror(error));
        }
    }
    return created;
}

}  // namespace

StagedOutputs::StagedOutputs(fs::path folder, Staging staging, MissingFolder missing)
    : mFolder(std::move(folder)),
      mStaging(staging),
      mCreatedFolders(missing == MissingFolder::kCreate ? CreateFolders(mFolder)
                                                        : std::vector<fs::path>{}) {
    mFolderDescriptor = open(mFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (mFolderDescriptor < 0) {
        const int error = errno;
        RemoveCreatedFolders();
        if (error == ENOTDIR) {
            throw MediaError("the output folder " + mFolder.string() + " is not a folder");
        }
        if (error == ENOENT) throw MediaError("no such folder: " + mFolder.string());
        throw MediaError("cannot open the output folder " + mFolder.string() + ": " +
                         std::strerror(error));
    }
    if (flock(mFolderDescriptor, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(mFolderDescriptor);
        // The command that holds the folder may be writing into folders made here.
        if (error == EWOULDBLOCK) {
            throw MediaError("another command is writing into " + mFolder.string() +
                             "; try again when it has finished");
        }
        RemoveCreatedFolders();
        throw MediaError("cannot lock the output folder " + mFolder.string() + ": " +
                         std::strerror(error));
    }
    const long longestName = fpathconf(mFolderDescriptor, _PC_NAME_MAX);
    if (longestName > static_cast<long>(kHiddenNameExtra)) {
        mLongestName = static_cast<std::size_t>(longestName);
    }
    struct stat status {};
    if (fstat(mFolderDescriptor, &status) == 0 && status.st_nlink == 0) {
        // The command that held it before removed it as its own, empty.
        close(mFolderDescriptor);
        throw MediaError("the output folder " + mFolder.string() +
                         " was removed while this command began; try again");
    }
}

StagedOutputs::~StagedOutputs() {
    RemovePending();
    // Still locked: no other command has begun to write into these folders.
    RemoveCreatedFolders();
    close(mFolderDescriptor);
}

StagedFile StagedOutputs::Stage(const std::string& fileName) {
    if (fileName.size() > mLongestName) {
        throw MediaError("the file name " + FinalPath(fileName).string() + " is " +
                         std::to_string(fileName.size()) +
                         " bytes long; its folder's file system " + "takes names of at most " +
                         std::to_string(mLongestName));
    }
    RequireReplaceable(fileName);
    RemoveLeftovers(fileName);
    Entry entry{-1, fileName, ""};
    if (mStaging == Staging::kUnnamed) entry.descriptor = CreateUnnamed(fileName);
    for (int attempt = 1; entry.descriptor < 0; ++attempt) {
        entry.hiddenName = HiddenName(fileName, mLongestName);
        entry.descriptor = openat(mFolderDescriptor, entry.hiddenName.c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (entry.descriptor < 0 && (errno != EEXIST || attempt == kNameAttempts)) {
            Fail(fileName, "cannot create", errno);
        }
    }
    mPending.push_back(entry);
    return {entry.descriptor, DescriptorPath(entry.descriptor), FinalPath(fileName)};
}

void StagedOutputs::Commit() {
    try {
        StopIfInterrupted();
        for (const Entry& entry : mPending) RequireReplaceable(entry.fileName);
        for (Entry& entry : mPending) {
            if (fsync(entry.descriptor) != 0) Fail(entry.fileName, "cannot write", errno);
            if (entry.hiddenName.empty()) entry.hiddenName = LinkUnderHiddenName(entry);
        }
        for (Entry& entry : mPending) {
            if (renameat(mFolderDescriptor, entry.hiddenName.c_str(), mFolderDescriptor,
                         entry.fileName.c_str()) != 0) {
                Fail(entry.fileName, "cannot write", errno);
            }
            entry.hiddenName.clear();
        }
    } catch (...) {
        RemovePending();
        throw;
    }
    // The new names reach the disk as well.
    fsync(mFolderDescriptor);
    for (const Entry& entry : mPending) close(entry.descriptor);
    mPending.clear();
    mCreatedFolders.clear();
}

void StagedOutputs::RequireReplaceable(const std::string& fileName) const {
    struct stat status {};
    if (fstatat(mFolderDescriptor, fileName.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return;
        Fail(fileName, "cannot replace", errno);
    }
    // A device, a pipe or a socket stays what it is, whoever runs the command.
    if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) {
        throw MediaError("cannot replace " + FinalPath(fileName).string() + ": it is " +
                         KindOf(status.st_mode));
    }
}

void StagedOutputs::RemoveLeftovers(const std::string& fileName) const {
    const std::string prefix = HiddenPrefix(fileName, mLongestName) + ".";
    const auto isLeftover = [&](const std::string& name) {
        if (name.size() != prefix.size() + kHiddenSuffixLength - 1 || name.rfind(prefix, 0) != 0) {
            return false;
        }
        for (std::size_t i = prefix.size(); i < name.size(); ++i) {
            if (std::strchr("0123456789abcdef", name[i]) == nullptr) return false;
        }
        for (const Entry& entry : mPending) {
            if (entry.hiddenName == name) return false;
        }
        struct stat status {};
        // Only what this user's commands make: a regular file of its own.
        return fstatat(mFolderDescriptor, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
               S_ISREG(status.st_mode) && status.st_uid == geteuid();
    };
    const int descriptor = fcntl(mFolderDescriptor, F_DUPFD_CLOEXEC, 0);
    DIR* folder = descriptor < 0 ? nullptr : fdopendir(descriptor);
    if (folder == nullptr) {
        if (descriptor >= 0) close(descriptor);
        return;
    }
    rewinddir(folder);
    std::vector<std::string> leftovers;
    while (const dirent* entry = readdir(folder)) {
        if (isLeftover(entry->d_name)) leftovers.emplace_back(entry->d_name);
    }
    closedir(folder);
    for (const std::string& name : leftovers) unlinkat(mFolderDescriptor, name.c_str(), 0);
}

// An unnamed file in the folder, or -1 where its file system cannot make one.
int StagedOutputs::CreateUnnamed(const std::string& fileName) {
    const int descriptor = openat(mFolderDescriptor, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    // A file system without unnamed files answers EOPNOTSUPP, a kernel without them EISDIR.
    if (descriptor < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
        mStaging = Staging::kHidden;
    } else if (descriptor < 0) {
        Fail(fileName, "cannot create", errno);
    }
    return descriptor;
}

// Gives the unnamed file a hidden name from which a rename can replace the
// final file at once; a name already there is never followed or replaced.
std::string StagedOutputs::LinkUnderHiddenName(const Entry& entry) const {
    const std::string source = DescriptorPath(entry.descriptor);
    for (int attempt = 1;; ++attempt) {
        const std::string name = HiddenName(entry.fileName, mLongestName);
        int result =
            linkat(AT_FDCWD, source.c_str(), mFolderDescriptor, name.c_str(), AT_SYMLINK_FOLLOW);
        // Without /proc, through the descriptor itself, which only some users may do.
        if (result != 0 && errno == ENOENT) {
            result = linkat(entry.descriptor, "", mFolderDescriptor, name.c_str(), AT_EMPTY_PATH);
        }
        if (result == 0) return name;
        if (errno != EEXIST || attempt == kNameAttempts) {
            Fail(entry.fileName, "cannot write", errno);
        }
    }
}

void StagedOutputs::Fail(const std::string& fileName, const char* what, int error) const {
    throw MediaError(std::string(what) + " " + FinalPath(fileName).string() + ": " +
                     std::strerror(error));
}

void StagedOutputs::RemovePending() noexcept {
    for (const Entry& entry : mPending) {
        if (!entry.hiddenName.empty()) unlinkat(mFolderDescriptor, entry.hiddenName.c_str(), 0);
        close(entry.descriptor);
    }
    mPending.clear();
}

void StagedOutputs::RemoveCreatedFolders() noexcept {
    for (const fs::path& folder : mCreatedFolders) {
        if (rmdir(folder.c_str()) != 0) break;
    }
    mCreatedFolders.clear();
}

}  // namespace barsandtone::media
