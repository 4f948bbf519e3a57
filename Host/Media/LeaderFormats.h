#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

struct AVCodecContext;

namespace barsandtone::media {

// The video codecs a leader is written with, each 4:2:2.
enum class VideoCodec { kProResHq, kDnxhrHqx, kV210, kFfv1, kAvcIntra100, kXdcamHd422 };

// A raster and rate that a broadcast format defines.
struct DefinedRaster {
    std::string_view name;  // "1080i25"
    int32_t width, height;
    bool interlaced;
    int32_t rateNumerator, rateDenominator;
};

// What a codec does with interlaced video.
enum class Interlacing {
    kRefused,  // FFmpeg's encoder codes progressive frames only
    kFlagged,  // the frame is stored as it is (lossless, uncompressed); the stream says interlaced
    kCoded,    // the encoder codes the two fields as interlaced
};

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
    // A key frame every this many frames; 0: the encoder's own choice.
    int keyFrameInterval;
    // What else the encoder needs (rates, buffer, GOP of a long-GOP codec);
    // nullptr: nothing.
    void (*extraSetUp)(AVCodecContext& context);
    // Each frame is coded on its own, with nothing carried from the frame
    // before (no counter, no prediction): the packet of a picture equal to
    // the last one is the last packet, byte for byte, so the writer may write
    // it again instead of encoding the picture. Set only where a test proves it.
    bool reusesPackets;
    Interlacing interlacing;
    int32_t bitDepth;  // 10, or 8: the picture's codes rounded to 8 bits
    // The only rasters and rates it is written at; empty: any.
    std::span<const DefinedRaster> rasters;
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
    // Those of them whose interlaced video it carries flagged as interlaced,
    // with the field order, as FFmpeg's muxer writes them (its MXF muxer
    // flags no interlaced ProRes, its QuickTime muxer no interlaced H.264).
    std::span<const VideoCodec> interlacedCodecs;
    // 0: any sample rate; else the one rate the format's muxer writes.
    int32_t onlySampleRate;
    // Its sound by default as one mono stream a channel (broadcast MXF's
    // way), else one stream of every channel.
    bool monoTracksByDefault;
};

std::span<const VideoCodecFormat> VideoCodecFormats();
std::span<const ContainerFormat> ContainerFormats();

const VideoCodecFormat& FormatOf(VideoCodec codec);
const ContainerFormat& FormatOf(Container container);

// The codec of this name or the container of the file's extension (in any
// letter case); nullptr when there is none.
const VideoCodecFormat* VideoCodecNamed(std::string_view name);
// The codec's defined raster of these sides, scan and rate; nullptr when
// there is none.
const DefinedRaster* DefinedRasterOf(const VideoCodecFormat& codec, int32_t width, int32_t height,
                                     bool interlaced, int32_t rateNumerator,
                                     int32_t rateDenominator);
const ContainerFormat* ContainerForFile(const std::filesystem::path& file);

bool Carries(const ContainerFormat& container, VideoCodec codec);

}  // namespace barsandtone::media
