#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Base/StreamFormat.h"
#include "Base/Timecode.h"

namespace barsandtone::media {

// A recording that verify reads: any file libsndfile reads (WAV and its
// extensible form, BWF, RF64, AIFF, FLAC, ...), else every audio stream of a
// file libavformat reads (MOV, MXF, MKV, ...), their channels side by side in
// stream order. Samples arrive as 32-bit floats, interleaved, in the file's
// channel order.
class RecordingFile {
  public:
    virtual ~RecordingFile() = default;
    // Raises MediaError with a one-line reason when the file cannot be read as
    // audio, or is no regular file: a pipe or a device could block or never
    // end. Each Read of the answer raises Interrupted once the user has
    // interrupted.
    // `streams`, when given, are the audio streams to read (libavformat's
    // numbers), and the file is read by libavformat.
    static std::unique_ptr<RecordingFile> Open(const std::filesystem::path& file,
                                               const std::vector<int>& streams = {});

    virtual StreamFormat Format() const = 0;
    // Fills the front of `interleaved` with whole frames; answers how many
    // frames it wrote, 0 at the end.
    virtual std::size_t Read(std::span<float> interleaved) = 0;
    // The next Read starts again at the first frame.
    virtual void Rewind() = 0;
    // Per channel, the name of the position the file gives it; empty names
    // when it gives none.
    virtual std::vector<std::string> PositionNames() const = 0;
    // The frames the file's header promises, 0 when it does not say; for
    // progress only: Read tells what the file really holds.
    virtual int64_t ExpectedFrames() const = 0;
    // What the file is, for a person: "WAV, 24-bit PCM", "mov,mp4,... pcm_s24le".
    virtual std::string Description() const = 0;
    // The file's audio streams it reads, in order; empty for a file of one.
    virtual std::vector<int> Streams() const { return {}; }
    // The timecode of the file's first sample, when it carries one: a
    // broadcast WAV's time reference (counted at 25 fps, as it names no rate),
    // the timecode of a MOV, MXF or MKV at its picture's rate.
    virtual std::optional<Timecode> StartTimecode() const { return std::nullopt; }
};

// Each reader reads the open regular file `descriptor`, which must outlive
// the answer, from its start, and answers null when its library does not
// recognise the file. libavformat also takes the file's name, as a hint to
// its format.
std::unique_ptr<RecordingFile> OpenWithSndfile(int descriptor);
std::unique_ptr<RecordingFile> OpenWithAvformat(int descriptor, const std::filesystem::path& file,
                                                const std::vector<int>& streams);

}  // namespace barsandtone::media
