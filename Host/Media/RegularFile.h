#pragma once

#include <filesystem>
#include <memory>

namespace barsandtone::media {

// An open file, closed with its owner.
class OpenFile {
  public:
    explicit OpenFile(int descriptor) : mDescriptor(descriptor) {}
    ~OpenFile();
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int Descriptor() const { return mDescriptor; }

  private:
    int mDescriptor;
};

// The file named, opened for reading as a file: never a URL, and only when
// it is a regular file, which reads to an end (a pipe or a device could
// block or never end). Raises MediaError with a one-line reason.
std::unique_ptr<OpenFile> OpenRegularFile(const std::filesystem::path& file);

}  // namespace barsandtone::media
