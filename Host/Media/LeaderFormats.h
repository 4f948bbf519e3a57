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
    // Each frame is coded on its own, with nothing carried from the frame
    // before (no counter, no prediction): the packet of a picture equal to
    // the last one is the last packet, byte for byte, so the writer may write
    // it again instead of encoding the picture. Set only where a test proves it.
    bool reusesPackets;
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
