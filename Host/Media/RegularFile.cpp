#include "Media/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Media/MediaError.h"

namespace barsandtone::media {

OpenFile::~OpenFile() {
    close(mDescriptor);
}

// Opens the file without waiting (a pipe with no writer would block the open)
// and takes it only when it is a regular file. Asking the open file, not its
// name, leaves no moment to swap the file.
std::unique_ptr<OpenFile> OpenRegularFile(const std::filesystem::path& file) {
    const int descriptor = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) throw MediaError(std::strerror(errno));
    auto opened = std::make_unique<OpenFile>(descriptor);
    struct stat status {};
    if (fstat(descriptor, &status) != 0) throw MediaError(std::strerror(errno));
    if (S_ISDIR(status.st_mode)) throw MediaError("it is a folder");
    if (!S_ISREG(status.st_mode)) throw MediaError("not a regular file");
    if (status.st_size == 0) throw MediaError("the file is empty");
    if (fcntl(descriptor, F_SETFL, 0) != 0) throw MediaError(std::strerror(errno));
    return opened;
}

}  // namespace barsandtone::media
