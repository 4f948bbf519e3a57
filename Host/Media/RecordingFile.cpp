#include "Media/RecordingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Base/Interruption.h"
#include "Media/MediaError.h"

namespace barsandtone::media {
namespace {

// An open file, closed with its owner.
class OpenFile {
  public:
    explicit OpenFile(int descriptor) : mDescriptor(descriptor) {}
    ~OpenFile() { close(mDescriptor); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int Descriptor() const { return mDescriptor; }

  private:
    int mDescriptor;
};

// Opens the file without waiting (a pipe with no writer would block the open)
// and takes it only when it is a regular file, which reads to an end. Asking
// the open file, not its name, leaves no moment to swap the file.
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

// The recording a library reads, with the file it reads through, closed
// after it; each block read first looks for an interruption.
class InterruptibleRecording final : public RecordingFile {
  public:
    InterruptibleRecording(std::unique_ptr<OpenFile> file, std::unique_ptr<RecordingFile> reader)
        : mFile(std::move(file)), mReader(std::move(reader)) {}

    StreamFormat Format() const override { return mReader->Format(); }
    std::size_t Read(std::span<float> interleaved) override {
        StopIfInterrupted();
        return mReader->Read(interleaved);
    }
    void Rewind() override { mReader->Rewind(); }
    std::vector<std::string> PositionNames() const override { return mReader->PositionNames(); }
    int64_t ExpectedFrames() const override { return mReader->ExpectedFrames(); }
    std::string Description() const override { return mReader->Description(); }
    std::vector<int> Streams() const override { return mReader->Streams(); }
    std::optional<Timecode> StartTimecode() const override { return mReader->StartTimecode(); }

  private:
    std::unique_ptr<OpenFile> mFile;
    std::unique_ptr<RecordingFile> mReader;
};

}  // namespace

std::unique_ptr<RecordingFile> RecordingFile::Open(const std::filesystem::path& file,
                                                   const std::vector<int>& streams) {
    try {
        std::unique_ptr<OpenFile> opened = OpenRegularFile(file);
        std::unique_ptr<RecordingFile> recording;
        if (streams.empty()) recording = OpenWithSndfile(opened->Descriptor());
        if (!recording) recording = OpenWithAvformat(opened->Descriptor(), file, streams);
        if (!recording) throw MediaError("neither libsndfile nor libavformat knows its format");
        const StreamFormat format = recording->Format();
        if (format.channelCount < 1) throw MediaError("its audio has no channels");
        return std::make_unique<InterruptibleRecording>(std::move(opened), std::move(recording));
    } catch (const MediaError& failure) {
        throw MediaError("cannot read " + file.string() + ": " + failure.what());
    }
}

}  // namespace barsandtone::media
