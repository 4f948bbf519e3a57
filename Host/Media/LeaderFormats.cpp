#include "Media/LeaderFormats.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace barsandtone::media {
namespace {

// FFmpeg's "unknown" profile and level (both -99): the encoder's own choice.
constexpr int kNone = FF_PROFILE_UNKNOWN;
static_assert(FF_LEVEL_UNKNOWN == kNone);

// FFV1's range coder is the only one for more than 8 bits; naming it keeps
// FFmpeg from saying so; every FFV1 frame is a key frame, coded on its own as
// an edit wants. The limits as measured on FFmpeg 5.1: dnxhd opens
// 8192x8176 (512x511 blocks) and refuses 8192x8192 and 8178x8192; the memory
// is the peak resident size of whole leaders at 1920x1080, 4096x2160 and
// 8192x8192 (DNxHR 8192x4320), with one and with several encoder threads.
// clang-format off
constexpr std::array<VideoCodecFormat, 4> kVideoCodecs = {{
    //  codec               name        description                         encoder     smallest   most blocks  bytes a pixel, per thread, MiB  profile                level  private option          key every  reuses  interlaced
    {VideoCodec::kProResHq, "prores-hq", "ProRes 422 HQ",                    "prores_ks",   2,   2,          0,  56,  1,   64, FF_PROFILE_PRORES_HQ,  kNone, "profile", "hq",         0, true,  Interlacing::kCoded},
    {VideoCodec::kDnxhrHqx, "dnxhr-hqx", "DNxHR HQX",                        "dnxhd",     256, 120, 512 * 511,  88, 64,   64, FF_PROFILE_DNXHR_HQX,  kNone, "profile", "dnxhr_hqx",  0, true,  Interlacing::kRefused},
    {VideoCodec::kV210,     "v210",      "uncompressed 10-bit 4:2:2 (v210)", "v210",        2,   2,          0,  58,  3,   64, kNone,                 kNone, "",        "",           0, true,  Interlacing::kFlagged},
    {VideoCodec::kFfv1,     "ffv1",      "FFV1 version 3, lossless",         "ffv1",        4,   2,          0,  84,  0, 1300, kNone,                 3,     "coder",   "range_def",  1, true,  Interlacing::kFlagged},
}};
// clang-format on

constexpr std::array kQuickTimeCodecs = {VideoCodec::kProResHq, VideoCodec::kDnxhrHqx,
                                         VideoCodec::kV210};
constexpr std::array kMxfCodecs = {VideoCodec::kDnxhrHqx, VideoCodec::kProResHq};
constexpr std::array kMatroskaCodecs = {VideoCodec::kFfv1, VideoCodec::kProResHq};
constexpr std::array kQuickTimeInterlaced = {VideoCodec::kProResHq, VideoCodec::kV210};
constexpr std::span<const VideoCodec> kMxfInterlaced = {};
constexpr std::array kMatroskaInterlaced = {VideoCodec::kFfv1, VideoCodec::kProResHq};

// FFmpeg's MXF muxer writes 48 kHz sound only.
// clang-format off
constexpr std::array<ContainerFormat, 3> kContainers = {{
    //  container            extension  description   muxer       codecs            interlaced            only rate
    {Container::kQuickTime, ".mov",    "QuickTime",  "mov",      kQuickTimeCodecs, kQuickTimeInterlaced,     0},
    {Container::kMxf,       ".mxf",    "MXF OP1a",   "mxf",      kMxfCodecs,       kMxfInterlaced,       48000},
    {Container::kMatroska,  ".mkv",    "Matroska",   "matroska", kMatroskaCodecs,  kMatroskaInterlaced,      0},
}};
// clang-format on

// ITU-R BT.601's active picture on 720 samples, as FFmpeg's tables and the
// usual players give it: 10:11 and 40:33 for 525 lines, 12:11 and 16:11 for 625.
// clang-format off
constexpr std::array<StandardDefinitionRaster, 2> kStandardDefinition = {{
    //  width height  bottom first   4:3       16:9
    {720, 486,  true,          {10, 11}, {40, 33}},
    {720, 576,  false,         {12, 11}, {16, 11}},
}};
// clang-format on

constexpr std::array<std::string_view, 2> kDisplayAspects = {"4:3", "16:9"};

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

std::span<const StandardDefinitionRaster> StandardDefinitionRasters() {
    return kStandardDefinition;
}

const StandardDefinitionRaster* StandardDefinitionRasterOf(int32_t width, int32_t height) {
    for (const StandardDefinitionRaster& raster : kStandardDefinition) {
        if (raster.width == width && raster.height == height) return &raster;
    }
    return nullptr;
}

std::span<const std::string_view> DisplayAspects() {
    return kDisplayAspects;
}

std::optional<std::pair<int32_t, int32_t>> SampleAspectFor(int32_t width, int32_t height,
                                                           std::string_view aspect) {
    const bool wide = aspect == kDisplayAspects[1];
    if (!wide && aspect != kDisplayAspects[0]) return std::nullopt;
    if (const StandardDefinitionRaster* raster = StandardDefinitionRasterOf(width, height)) {
        const int32_t* ratio = wide ? raster->wide : raster->narrow;
        return std::pair{ratio[0], ratio[1]};
    }
    const int64_t across = wide ? 16 : 4, down = wide ? 9 : 3;
    if (int64_t{width} * down == int64_t{height} * across) return std::pair{1, 1};
    return std::nullopt;
}

bool Carries(const ContainerFormat& container, VideoCodec codec) {
    return std::find(container.codecs.begin(), container.codecs.end(), codec) !=
           container.codecs.end();
}

}  // namespace barsandtone::media
