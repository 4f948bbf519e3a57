/*
 * Opens a recording by trying libsndfile and then libavformat on one descriptor that has already
 * been checked, and wraps the reader that accepts it. The wrapper forwards each call to that
 * reader and keeps the descriptor open for as long as the reader lives.
 */
#include "Media/RecordingFile.h"

#include "Base/Interruption.h"
#include "Media/MediaError.h"
#include "Media/RegularFile.h"

namespace barsandtone::media {
namespace {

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
    // Declared after mFile so that it is destroyed first: the reader needs the descriptor open
    // until it is gone.
    std::unique_ptr<RecordingFile> mReader;
};

}  // namespace

std::unique_ptr<RecordingFile> RecordingFile::Open(const std::filesystem::path& file,
                                                   const std::vector<int>& streams) {
    try {
        std::unique_ptr<OpenFile> opened = OpenRegularFile(file);
        std::unique_ptr<RecordingFile> recording;
        // Null means only that the format is unknown, so libavformat gets its turn; a MediaError,
        // as for a file cut short, ends the attempt.
        if (streams.empty()) recording = OpenWithSndfile(opened->Descriptor());
        if (!recording) recording = OpenWithAvformat(opened->Descriptor(), file, streams);
        if (!recording) throw MediaError("neither libsndfile nor libavformat knows its format");
        const StreamFormat format = recording->Format();
        // The libsndfile reader's Read divides by the channel count, so zero must stop here.
        if (format.channelCount < 1) throw MediaError("its audio has no channels");
        return std::make_unique<InterruptibleRecording>(std::move(opened), std::move(recording));
    } catch (const MediaError& failure) {
        // Puts the path before the bare reason: an empty a.wav gives "cannot read a.wav: the file
        // is empty".
        throw MediaError("cannot read " + file.string() + ": " + failure.what());
    }
}

}  // namespace barsandtone::media
