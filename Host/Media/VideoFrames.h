#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "Base/CodePicture.h"

namespace barsandtone::media {

// What the first video stream of a file says of itself.
struct VideoStreamInfo {
    std::string codec;        // "prores"
    std::string pixelFormat;  // "yuv422p10le"
    int width = 0, height = 0;
    int rateNumerator = 0, rateDenominator = 1;
    int64_t frameCount = 0;  // as the container says; 0 when it does not
    bool yuv = false;        // false: RGB or another form the bars are not read from
    PictureTags tags;
    std::string matrixTag, rangeTag;  // FFmpeg's names: "bt709", "tv", "unknown"
    // FFmpeg's names for the field order shown: "progressive", "tt" (top field
    // first), "bb" (bottom first), "tb" and "bt" (coded in the other order),
    // "unknown".
    std::string fieldOrder = "unknown";
    int sampleAspectNumerator = 0, sampleAspectDenominator = 1;  // 0: not said
    // The start timecode of the video stream, else of a timecode track (MOV
    // tmcd), else of the file (MXF's material package, Matroska's tag).
    std::optional<std::string> timecode;
    // Where the video stream and the first audio stream begin on the
    // container's clock; a sound that starts later is late from its first sample.
    double startSeconds = 0.0;
    std::optional<double> audioStartSeconds;
};

// The pictures of a file's first video stream, decoded one at a time with
// FFmpeg's libraries: a frame far from the last one is reached by seeking,
// so only the frames asked for (and those since the key frame before them)
// are decoded.
class VideoFrames {
  public:
    // Null when libavformat finds no video stream in the file. The file is
    // read as the file named, never as a URL. Raises MediaError when it is no
    // regular file or cannot be opened, or when the stream has no decoder.
    static std::unique_ptr<VideoFrames> Open(const std::filesystem::path& file);
    virtual ~VideoFrames() = default;

    virtual const VideoStreamInfo& Info() const = 0;
    // Frame `index` (0 the first), or empty past the end. Raises MediaError
    // when the stream cannot be decoded there, and Interrupted once the user
    // has interrupted.
    virtual std::optional<CodePicture> Frame(int64_t index) = 0;
    // The frames decoded so far, for a check that only those needed were.
    virtual int64_t DecodedFrames() const = 0;
};

}  // namespace barsandtone::media
