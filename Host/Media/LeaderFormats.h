#pragma once

#include <filesystem>
#include <span>
#include <string_view>

namespace barsandtone::media {

// The video codecs a leader is written with, each 10-bit 4:2:2.
enum class VideoCodec { kProResHq, kDnxhrHqx, kV210, kFfv1 };

struct VideoCodecFormat {
    VideoCodec codec;
    std::string_view name;         // as the command line names it: "prores-hq"
    std::string_view description;  // "ProRes 422 HQ"
    std::string_view encoder;      // FFmpeg's encoder
    // The smallest frame FFmpeg's encoder takes.
    int32_t minWidth;
    int32_t minHeight;
    // The most blocks of 16x16 pixels (sides rounded up) in a frame that this
    // build's encoder opens; 0: every frame up to 8192x8192.
    int64_t largestBlocks;
    // About how much memory a leader takes for each pixel of its frame while
    // it is written: the host and the encoder with one thread, and what each
    // further encoder thread adds; and what it takes whatever the frame.
    int32_t bytesPerPixel;
    int32_t bytesPerPixelPerThread;
    int32_t baseMebibytes;
    // How the encoder is set up: the stream's profile and level (which the
    // muxers read, MXF the profile) as FFmpeg numbers them, -99 for none, and
    // one private option of the encoder ("profile" "hq"), empty for none.
    int profile;
    int level;
    std::string_view optionName;
    std::string_view optionValue;
};

// The file formats a leader is written in.
enum class Container { kQuickTime, kMxf, kMatroska };

struct ContainerFormat {
    Container container;
    std::string_view extension;    // ".mov"
    std::string_view description;  // "QuickTime"
    std::string_view muxer;        // FFmpeg's muxer
    // The codecs it carries, its default first.
    std::span<const VideoCodec> codecs;
    // 0: any sample rate; else the one rate the format's muxer writes.
    int32_t onlySampleRate;
};

std::span<const VideoCodecFormat> VideoCodecFormats();
std::span<const ContainerFormat> ContainerFormats();

const VideoCodecFormat& FormatOf(VideoCodec codec);
const ContainerFormat& FormatOf(Container container);

// The codec of this name or the container of the file's extension (in any
// letter case); nullptr when there is none.
const VideoCodecFormat* VideoCodecNamed(std::string_view name);
const ContainerFormat* ContainerForFile(const std::filesystem::path& file);

bool Carries(const ContainerFormat& container, VideoCodec codec);

}  // namespace barsandtone::media
