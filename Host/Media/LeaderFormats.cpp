#include "Media/LeaderFormats.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include "Media/FFmpegHandles.h"

namespace barsandtone::media {
namespace {

// FFmpeg's "unknown" profile and level (both -99): the encoder's own choice.
constexpr int kNone = FF_PROFILE_UNKNOWN;
static_assert(FF_LEVEL_UNKNOWN == kNone);

// MPEG-2 4:2:2 Profile @ High Level at a constant 50 Mbit/s, long GOP of 12
// frames (15 at the NTSC rates) with two B-frames between anchors, closed, as
// XDCAM HD422 has it; the encoder's 4:2:2 profile picks High Level for HD.
void ChooseXdcamHd422(AVCodecContext& context) {
    constexpr int64_t kBitRate = 50'000'000;
    constexpr int kBuffer = 17'825'792;  // bits of video buffer
    context.profile = FF_PROFILE_MPEG2_422;
    context.bit_rate = context.rc_min_rate = context.rc_max_rate = kBitRate;
    context.rc_buffer_size = kBuffer;
    context.rc_initial_buffer_occupancy = kBuffer;
    context.rc_max_available_vbv_use = 1.0f;
    context.rc_min_vbv_overflow_use = 1.0f;
    const bool ntsc = context.framerate.den == 1001;
    context.gop_size = ntsc ? 15 : 12;
    context.max_b_frames = 2;
    context.flags |= AV_CODEC_FLAG_CLOSED_GOP;
    context.intra_dc_precision = 2;  // 10-bit DC coefficients
    context.qmin = 1;
    context.qmax = 12;
    Checked(av_opt_set(context.priv_data, "intra_vlc", "1", 0), "MPEG-2 intra VLC");
    Checked(av_opt_set(context.priv_data, "non_linear_quant", "1", 0), "MPEG-2 quantiser");
    // A GOP of exactly its length, never cut short at a change of picture.
    Checked(av_opt_set(context.priv_data, "mpv_flags", "+strict_gop", 0), "MPEG-2 GOP");
    Checked(av_opt_set_int(context.priv_data, "sc_threshold", 1'000'000'000, 0), "MPEG-2 GOP");
}

// The HD rasters and rates of AVC-Intra 100 as libx264's AVC-Intra class 100
// takes it (it refuses 1080 at 24 and 30 and interlaced 23.976), which are
// also XDCAM HD422's at 50 Mbit/s.
// clang-format off
constexpr DefinedRaster kBroadcastHdRasters[] = {
    {"1080i25",     1920, 1080, true,     25,    1},
    {"1080i29.97",  1920, 1080, true,  30000, 1001},
    {"1080p23.976", 1920, 1080, false, 24000, 1001},
    {"1080p25",     1920, 1080, false,    25,    1},
    {"1080p29.97",  1920, 1080, false, 30000, 1001},
    {"720p50",      1280,  720, false,    50,    1},
    {"720p59.94",   1280,  720, false, 60000, 1001},
};

// FFV1's range coder is the only one for more than 8 bits; naming it keeps
// FFmpeg from saying so; every FFV1 frame is a key frame, coded on its own as
// an edit wants. The limits as measured on FFmpeg 5.1: dnxhd opens
// 8192x8176 (512x511 blocks) and refuses 8192x8192 and 8178x8192; the memory
// is the peak resident size of whole leaders at 1920x1080, 4096x2160 and
// 8192x8192 (DNxHR 8192x4320), with one and with several encoder threads.
// AVC-Intra's slice headers count frames and MPEG-2's long GOP predicts from
// other frames: neither reuses packets. Their memory is not measured: their
// rasters stop at 1920x1080, far below any memory limit.
constexpr std::array<VideoCodecFormat, 6> kVideoCodecs = {{
    //  codec                  name             description                                  encoder       smallest   most blocks  bytes a pixel, per thread, MiB  profile                level  private option                 key every  set-up            reuses  interlaced            bits  rasters
    {VideoCodec::kProResHq,    "prores-hq",     "ProRes 422 HQ",                              "prores_ks",   2,   2,          0,  56,  1,   64, FF_PROFILE_PRORES_HQ,  kNone, "profile",        "hq",         0, nullptr,          true,  Interlacing::kCoded,   10, {}},
    {VideoCodec::kDnxhrHqx,    "dnxhr-hqx",     "DNxHR HQX",                                  "dnxhd",     256, 120, 512 * 511,  88, 64,   64, FF_PROFILE_DNXHR_HQX,  kNone, "profile",        "dnxhr_hqx",  0, nullptr,          true,  Interlacing::kRefused, 10, {}},
    {VideoCodec::kV210,        "v210",          "uncompressed 10-bit 4:2:2 (v210)",           "v210",        2,   2,          0,  58,  3,   64, kNone,                 kNone, "",               "",           0, nullptr,          true,  Interlacing::kFlagged, 10, {}},
    {VideoCodec::kFfv1,        "ffv1",          "FFV1 version 3, lossless",                   "ffv1",        4,   2,          0,  84,  0, 1300, kNone,                 3,     "coder",          "range_def",  1, nullptr,          true,  Interlacing::kFlagged, 10, {}},
    {VideoCodec::kAvcIntra100, "avc-intra-100", "AVC-Intra 100 (H.264 High 4:2:2 Intra)",     "libx264",     2,   2,          0,  64,  8,   64, kNone,                 kNone, "avcintra-class", "100",        0, nullptr,          false, Interlacing::kCoded,   10, kBroadcastHdRasters},
    {VideoCodec::kXdcamHd422,  "xdcam-hd422",   "XDCAM HD422 (MPEG-2 4:2:2P@HL, 50 Mbit/s)",  "mpeg2video",  2,   2,          0,  64,  8,   64, kNone,                 kNone, "",               "",           0, ChooseXdcamHd422, false, Interlacing::kCoded,    8, kBroadcastHdRasters},
}};
// clang-format on

constexpr std::array kQuickTimeCodecs = {VideoCodec::kProResHq, VideoCodec::kDnxhrHqx,
                                         VideoCodec::kV210, VideoCodec::kAvcIntra100};
constexpr std::array kMxfCodecs = {VideoCodec::kDnxhrHqx, VideoCodec::kProResHq,
                                   VideoCodec::kAvcIntra100, VideoCodec::kXdcamHd422};
constexpr std::array kMatroskaCodecs = {VideoCodec::kFfv1, VideoCodec::kProResHq};
// FFmpeg's QuickTime muxer writes no field order for H.264.
constexpr std::array kQuickTimeInterlaced = {VideoCodec::kProResHq, VideoCodec::kV210};
constexpr std::array kMxfInterlaced = {VideoCodec::kAvcIntra100, VideoCodec::kXdcamHd422};
constexpr std::array kMatroskaInterlaced = {VideoCodec::kFfv1, VideoCodec::kProResHq};

// FFmpeg's MXF muxer writes 48 kHz sound only.
// clang-format off
constexpr std::array<ContainerFormat, 3> kContainers = {{
    //  container            extension  description   muxer       codecs            interlaced            only rate  mono tracks
    {Container::kQuickTime, ".mov",    "QuickTime",  "mov",      kQuickTimeCodecs, kQuickTimeInterlaced,     0, false},
    {Container::kMxf,       ".mxf",    "MXF OP1a",   "mxf",      kMxfCodecs,       kMxfInterlaced,       48000, true},
    {Container::kMatroska,  ".mkv",    "Matroska",   "matroska", kMatroskaCodecs,  kMatroskaInterlaced,      0, false},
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

const DefinedRaster* DefinedRasterOf(const VideoCodecFormat& codec, int32_t width, int32_t height,
                                     bool interlaced, int32_t rateNumerator,
                                     int32_t rateDenominator) {
    for (const DefinedRaster& raster : codec.rasters) {
        if (raster.width == width && raster.height == height && raster.interlaced == interlaced &&
            int64_t{raster.rateNumerator} * rateDenominator ==
                int64_t{rateNumerator} * raster.rateDenominator) {
            return &raster;
        }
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
