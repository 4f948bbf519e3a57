#include "Media/LeaderFormats.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace barsandtone::media {
namespace {

// clang-format off
constexpr std::array<VideoCodecFormat, 4> kVideoCodecs = {{
    //  codec               name        description                         encoder     smallest  reuses packets
    {VideoCodec::kProResHq, "prores-hq", "ProRes 422 HQ",                    "prores_ks",   2,   2, true},
    {VideoCodec::kDnxhrHqx, "dnxhr-hqx", "DNxHR HQX",                        "dnxhd",     256, 120, true},
    {VideoCodec::kV210,     "v210",      "uncompressed 10-bit 4:2:2 (v210)", "v210",        2,   2, true},
    {VideoCodec::kFfv1,     "ffv1",      "FFV1 version 3, lossless",         "ffv1",        4,   2, true},
}};
// clang-format on

constexpr std::array kQuickTimeCodecs = {VideoCodec::kProResHq, VideoCodec::kDnxhrHqx,
                                         VideoCodec::kV210};
constexpr std::array kMxfCodecs = {VideoCodec::kDnxhrHqx, VideoCodec::kProResHq};
constexpr std::array kMatroskaCodecs = {VideoCodec::kFfv1, VideoCodec::kProResHq};

// FFmpeg's MXF muxer writes 48 kHz sound only.
// clang-format off
constexpr std::array<ContainerFormat, 3> kContainers = {{
    //  container            extension  description   muxer       codecs           only rate
    {Container::kQuickTime, ".mov",    "QuickTime",  "mov",      kQuickTimeCodecs,     0},
    {Container::kMxf,       ".mxf",    "MXF OP1a",   "mxf",      kMxfCodecs,       48000},
    {Container::kMatroska,  ".mkv",    "Matroska",   "matroska", kMatroskaCodecs,      0},
}};
// clang-format on

std::string LowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

std::span<const VideoCodecFormat> VideoCodecFormats() {
    return kVideoCodecs;
}

std::span<const ContainerFormat> ContainerFormats() {
    return kContainers;
}

const VideoCodecFormat& FormatOf(VideoCodec codec) {
    return *std::find_if(kVideoCodecs.begin(), kVideoCodecs.end(),
                         [codec](const VideoCodecFormat& format) { return format.codec == codec; });
}

const ContainerFormat& FormatOf(Container container) {
    return *std::find_if(
        kContainers.begin(), kContainers.end(),
        [container](const ContainerFormat& format) { return format.container == container; });
}

const VideoCodecFormat* VideoCodecNamed(std::string_view name) {
    for (const VideoCodecFormat& format : kVideoCodecs) {
        if (format.name == name) return &format;
    }
    return nullptr;
}

const ContainerFormat* ContainerForFile(const std::filesystem::path& file) {
    const std::string extension = LowerCase(file.extension().string());
    for (const ContainerFormat& format : kContainers) {
        if (format.extension == extension) return &format;
    }
    return nullptr;
}

bool Carries(const ContainerFormat& container, VideoCodec codec) {
    return std::find(container.codecs.begin(), container.codecs.end(), codec) !=
           container.codecs.end();
}

}  // namespace barsandtone::media
