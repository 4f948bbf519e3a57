/*
 * Writes a leader file through FFmpeg: one video stream and one or more 24-bit PCM streams, muxed
 * to a caller's descriptor. The constructor checks the request, opens the encoders and writes the
 * header; WriteFrame and RepeatFrame then add a picture with its sound, and Finish flushes the
 * encoders and writes the trailer. Encoded packets pass through Drain to WritePacket, which hands
 * them to the muxer. For codecs that allow it, a repeated picture is written as a copy of its last
 * packet, which means draining the video encoder and reopening it at the next new picture. The
 * running counts of frames and sample frames supply the timestamps.
 */
#include "Media/LeaderWriter.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string_view>
#include <vector>

#include "Base/ChannelLayout.h"
#include "Media/EightBitCodes.h"
#include "Media/FFmpegHandles.h"
#include "Media/MediaError.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace barsandtone::media {
namespace {

struct ColourTags {
    AVColorPrimaries primaries;
    AVColorTransferCharacteristic transfer;
    AVColorSpace matrix;
};

// Both BT.601 standards take the BT.709 transfer tag and differ from it in primaries and matrix.
// The throw after the switch catches a value outside the enumeration.
ColourTags TagsOf(ColourStandard standard) {
    switch (standard) {
        case ColourStandard::kBt709: return {AVCOL_PRI_BT709, AVCOL_TRC_BT709, AVCOL_SPC_BT709};
        case ColourStandard::kBt601Lines525:
            return {AVCOL_PRI_SMPTE170M, AVCOL_TRC_BT709, AVCOL_SPC_SMPTE170M};
        case ColourStandard::kBt601Lines625:
            return {AVCOL_PRI_BT470BG, AVCOL_TRC_BT709, AVCOL_SPC_BT470BG};
    }
    throw MediaError("unknown colour standard");
}

// AVCOL_RANGE_MPEG is FFmpeg's name for video range, in which 10-bit luma runs from 64 to 940.
void TagColour(const ColourTags& tags, AVCodecContext& context) {
    context.color_primaries = tags.primaries;
    context.color_trc = tags.transfer;
    context.colorspace = tags.matrix;
    context.color_range = AVCOL_RANGE_MPEG;
}

// Some encoders (ProRes) write the frame's tags into every frame.
void TagColour(const ColourTags& tags, AVFrame& frame) {
    frame.color_primaries = tags.primaries;
    frame.color_trc = tags.transfer;
    frame.colorspace = tags.matrix;
    frame.color_range = AVCOL_RANGE_MPEG;
}

// Must run before the encoder is opened, when private options are read, and after the frame rate
// is set, because extraSetUp may choose its GOP length by it. extraSetUp comes last, so what it
// sets stands over the table's values: XDCAM's profile is "none" in the table and is set there.
void ChooseProfile(const VideoCodecFormat& codec, AVCodecContext& context) {
    if (!codec.optionName.empty()) {
        Checked(av_opt_set(context.priv_data, std::string(codec.optionName).c_str(),
                           std::string(codec.optionValue).c_str(), 0),
                std::string(codec.description) + " " + std::string(codec.optionName));
    }
    if (codec.profile != FF_PROFILE_UNKNOWN) context.profile = codec.profile;
    if (codec.level != FF_LEVEL_UNKNOWN) context.level = codec.level;
    if (codec.keyFrameInterval != 0) context.gop_size = codec.keyFrameInterval;
    if (codec.extraSetUp != nullptr) codec.extraSetUp(context);
}

// Gives a channel count with no speaker positions.
AVChannelLayout UnlabelledLayout(int32_t channelCount) {
    AVChannelLayout layout{};
    layout.order = AV_CHANNEL_ORDER_UNSPEC;
    layout.nb_channels = channelCount;
    return layout;
}

AVChannelLayout LayoutOf(int32_t channelCount) {
    AVChannelLayout layout{};
    switch (channelCount) {
        case 1: av_channel_layout_from_mask(&layout, AV_CH_LAYOUT_MONO); break;
        case 2: av_channel_layout_from_mask(&layout, AV_CH_LAYOUT_STEREO); break;
        // L R C LFE Ls Rs, the surround pair as WAV's 0x3F mask names it.
        case 6: av_channel_layout_from_mask(&layout, AV_CH_LAYOUT_5POINT1_BACK); break;
        default: layout = UnlabelledLayout(channelCount); break;
    }
    return layout;
}

const AVCodec& EncoderNamed(std::string_view name) {
    // The name goes through a std::string because a string_view need not end in a null character,
    // which FFmpeg's lookup relies on.
    const AVCodec* codec = avcodec_find_encoder_by_name(std::string(name).c_str());
    if (codec == nullptr) throw MediaError("this FFmpeg has no " + std::string(name) + " encoder");
    return *codec;
}

// BARSANDTONE_ENCODE_EVERY_FRAME=1 sends every picture to the encoder, even
// one equal to the last: the way to show that reusing packets changes no byte.
bool EncodesEveryFrame() {
    const char* setting = std::getenv("BARSANDTONE_ENCODE_EVERY_FRAME");
    return setting != nullptr && std::string_view(setting) == "1";
}

// ISO 8601 in UTC, as FFmpeg's muxers read their creation_time.
std::string CreationTimeText(int64_t seconds) {
    const auto time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    if (gmtime_r(&time, &parts) == nullptr) throw MediaError("a creation time out of range");
    std::array<char, 40> text{};
    std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%S.000000Z", &parts);
    return text.data();
}

// A leader is a broadcast file, played out over SDI: its 8-bit codes keep off
// SDI's timing references.
void CopyPlaneTo8Bits(const std::vector<uint16_t>& plane, int32_t samplesPerLine, int32_t lines,
                      AVFrame& frame, int index) {
    for (int32_t line = 0; line < lines; ++line) {
        uint8_t* out =
            frame.data[index] + static_cast<std::ptrdiff_t>(line) * frame.linesize[index];
        const uint16_t* in = plane.data() + static_cast<std::size_t>(line) * samplesPerLine;
        for (int32_t x = 0; x < samplesPerLine; ++x) {
            // 940 becomes 942 >> 2 = 235, 0 is lifted to 1, and 1023, which rounds to 256, is held
            // at 254.
            out[x] = SdiCode8(in[x]);
        }
    }
}

void CopyPlane(const std::vector<uint16_t>& plane, int32_t samplesPerLine, int32_t lines,
               AVFrame& frame, int index) {
    const std::size_t lineBytes = static_cast<std::size_t>(samplesPerLine) * sizeof(uint16_t);
    // Line by line, since FFmpeg may pad its lines: linesize can exceed lineBytes, and one copy of
    // the whole plane would then shear the picture.
    for (int32_t line = 0; line < lines; ++line) {
        std::memcpy(frame.data[index] + static_cast<std::ptrdiff_t>(line) * frame.linesize[index],
                    plane.data() + static_cast<std::size_t>(line) * samplesPerLine, lineBytes);
    }
}

}  // namespace

// Returns the first reason that applies, or an empty string when the leader can be written. Open
// refuses on the same answer, so a caller that asks beforehand hears the text it would otherwise
// get as a MediaError.
std::string WhyNotWritable(const LeaderStreams& streams) {
    const ContainerFormat& container = FormatOf(streams.container);
    const VideoCodecFormat& codec = FormatOf(streams.codec);
    if (!Carries(container, streams.codec)) {
        std::string carried;
        for (const VideoCodec other : container.codecs) {
            carried += (carried.empty() ? "" : ", ") + std::string(FormatOf(other).name);
        }
        return std::string(container.description) + " cannot carry " +
               std::string(codec.description) + "; it carries " + carried;
    }
    if (container.onlySampleRate != 0 && streams.sampleRate != container.onlySampleRate) {
        return std::string(container.description) + " carries sound at " +
               std::to_string(container.onlySampleRate) + " Hz only";
    }
    if (streams.width % 2 != 0 || streams.height % 2 != 0) {
        return "a 4:2:2 frame needs even sides, not " + std::to_string(streams.width) + "x" +
               std::to_string(streams.height);
    }
    if (streams.width < codec.minWidth || streams.height < codec.minHeight) {
        return std::string(codec.description) + " needs a frame of at least " +
               std::to_string(codec.minWidth) + "x" + std::to_string(codec.minHeight);
    }
    // Sides are rounded up to whole blocks: 1920x1080 is 120 x 68 = 8160 blocks. In the message
    // below, a width of 8192 is 512 blocks, so a limit of 512 x 511 reads as 8192x8176.
    const int64_t blocks = int64_t{(streams.width + 15) / 16} * ((streams.height + 15) / 16);
    if (codec.largestBlocks != 0 && blocks > codec.largestBlocks) {
        return std::string(codec.description) + " takes frames of at most " +
               std::to_string(codec.largestBlocks) + " blocks of 16x16 pixels (such as 8192x" +
               std::to_string(codec.largestBlocks / 512 * 16) + "); " +
               std::to_string(streams.width) + "x" + std::to_string(streams.height) + " has " +
               std::to_string(blocks);
    }
    // Rates are compared as fractions by cross-multiplication, so 50/2 matches a raster defined at
    // 25/1.
    if (!codec.rasters.empty() &&
        DefinedRasterOf(codec, streams.width, streams.height, streams.interlaced,
                        streams.rateNumerator, streams.rateDenominator) == nullptr) {
        std::string defined;
        for (const DefinedRaster& raster : codec.rasters) {
            defined += (defined.empty() ? "" : ", ") + std::string(raster.name);
        }
        return std::string(codec.description) + " is defined at " + defined + " only, not " +
               std::to_string(streams.width) + "x" + std::to_string(streams.height) +
               (streams.interlaced ? " interlaced" : " progressive") + " at " +
               std::to_string(streams.rateNumerator) +
               (streams.rateDenominator == 1 ? "" : "/" + std::to_string(streams.rateDenominator)) +
               " fps";
    }
    if (!codec.rasters.empty() && streams.interlaced && !streams.topFieldFirst) {
        return std::string(codec.description) + " is interlaced top field first only";
    }
    if (streams.interlaced) {
        const auto& able = container.interlacedCodecs;
        if (std::find(able.begin(), able.end(), streams.codec) == able.end()) {
            std::string names;
            for (const VideoCodec other : able) {
                names += (names.empty() ? "" : ", ") + std::string(FormatOf(other).name);
            }
            return std::string(container.description) + " cannot carry interlaced " +
                   std::string(codec.description) + "; " +
                   (names.empty() ? std::string("it carries no interlaced video")
                                  : "its interlaced codecs are " + names);
        }
        // Multiplied out to stay in integers: 30000/1001 passes because 30000 is not above 30030,
        // while 50/1 is refused.
        if (streams.rateNumerator > 30 * streams.rateDenominator) {
            return "interlaced video runs at 30 frames a second at most (60 fields)";
        }
    }
    if (streams.sampleAspectNumerator < 1 || streams.sampleAspectDenominator < 1) {
        return "a sample aspect ratio needs two positive numbers";
    }
    if (streams.channelCount < 1) return "a leader needs at least one audio channel";
    int64_t grouped = 0;
    for (const int32_t count : streams.channelGroups) {
        if (count < 1) return "a group of the sound needs at least one channel";
        grouped += count;
    }
    // The totals must agree because OpenAudio numbers the mono tracks by adding up the groups, and
    // EncodeAudio uses those numbers as offsets into sample frames of channelCount values.
    if (!streams.channelGroups.empty() && grouped != streams.channelCount) {
        return "the sound's groups hold " + std::to_string(grouped) + " channels, not " +
               std::to_string(streams.channelCount);
    }
    return "";
}

// Everything behind LeaderWriter. `layout` must be filled in before Open, which reads all its
// settings from there. Members are destroyed in reverse order, so the encoders and the muxer go
// before `io`.
struct LeaderWriter::Streams {
    LeaderStreams layout;
    IoContextPtr io;  // outlives the muxer that writes through it
    OutputContextPtr output;
    CodecContextPtr video;
    // One sound stream of every channel, or one a channel.
    struct AudioTrack {
        CodecContextPtr encoder;
        // Owned by `output`, as is videoStream; neither is freed here.
        AVStream* stream = nullptr;
        int firstChannel = 0;  // of the leader's interleaved channels
        // One frame for every frame's sound, grown when a longer one comes:
        // the PCM encoder copies the samples out and lets go of it.
        FramePtr frame;
        int capacity = 0;  // the sample frames `frame` has room for
    };
    std::vector<AudioTrack> audioTracks;
    AVStream* videoStream = nullptr;
    // One packet serves all the streams in turn: av_interleaved_write_frame takes over its
    // reference and leaves it blank for the next.
    PacketPtr packet = NewPacket();
    // The frame that holds the last picture for the encoder.
    FramePtr pictureFrame;
    // Whether a repeated picture writes the last picture's packet again.
    bool reusesPackets = false;
    // When reusing: the last packet out of the video encoder, in its time
    // base. Once the encoder has been drained to get the last picture's, the
    // next new picture reopens the encoder.
    PacketPtr picturePacket = NewPacket();
    bool drained = false;
    // The timestamp of the next picture, in frames; it advances for encoded and repeated pictures
    // alike, so the two share one unbroken timeline.
    int64_t frames = 0;
    // Pictures sent to the encoder; a repeated packet does not count.
    int64_t encodedFrames = 0;
    // Sample frames written so far, not single samples: 1920 frames of stereo add 1920. It is the
    // timestamp of the next audio block.
    int64_t samples = 0;

    // Takes an encoder that is already open, since opening it fills in the headers that are copied
    // to the stream. The time base is a wish, which the muxer may replace when it writes the file
    // header.
    AVStream& NewStream(AVCodecContext& context) {
        AVStream* stream = avformat_new_stream(output.get(), nullptr);
        if (stream == nullptr) throw MediaError("out of memory for a stream");
        Checked(avcodec_parameters_from_context(stream->codecpar, &context), "stream parameters");
        stream->time_base = context.time_base;
        return *stream;
    }

    static CodecContextPtr NewEncoder(const AVCodec& codec) {
        CodecContextPtr context(avcodec_alloc_context3(&codec));
        if (!context) throw MediaError("out of memory for an encoder");
        return context;
    }

    void OpenEncoder(const AVCodec& codec, AVCodecContext& context) {
        // AVC-Intra's frames are of one fixed size with their headers in them:
        // headers kept apart would leave the first frame larger by x264's SEI.
        const bool inBandHeaders =
            context.codec_type == AVMEDIA_TYPE_VIDEO && layout.codec == VideoCodec::kAvcIntra100;
        // Containers with this flag keep codec headers in the file's own header. The encoder has
        // to know before it is opened.
        if ((output->oformat->flags & AVFMT_GLOBALHEADER) && !inBandHeaders) {
            context.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        Checked(avcodec_open2(&context, &codec, nullptr),
                std::string("cannot encode with ") + codec.name);
    }

    // Runs at the start and again when a new picture follows a drain, so all encoder settings
    // belong here. It creates no stream: a reopened encoder goes on feeding the stream made by
    // OpenVideo, and equal settings keep its packets in line with the parameters stored there.
    void OpenVideoEncoder() {
        const AVCodec& codec = EncoderNamed(FormatOf(layout.codec).encoder);
        video = NewEncoder(codec);
        AVCodecContext& context = *video;
        context.width = layout.width;
        context.height = layout.height;
        context.pix_fmt = PixelFormat();
        // The inverse of the rate, so that a timestamp is simply a frame number: 30000/1001 fps
        // gives ticks of 1001/30000 s.
        context.time_base = {layout.rateDenominator, layout.rateNumerator};
        context.framerate = {layout.rateNumerator, layout.rateDenominator};
        context.field_order = !layout.interlaced     ? AV_FIELD_PROGRESSIVE
                              : layout.topFieldFirst ? AV_FIELD_TT
                                                     : AV_FIELD_BB;
        // Codecs that merely flag interlacing get the field order above but no interlaced coding
        // tools.
        if (layout.interlaced && FormatOf(layout.codec).interlacing == Interlacing::kCoded) {
            context.flags |= AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME;
        }
        context.sample_aspect_ratio = {layout.sampleAspectNumerator,
                                       layout.sampleAspectDenominator};
        context.thread_count = layout.encoderThreads;
        context.thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        TagColour(TagsOf(layout.colour), context);
        ChooseProfile(FormatOf(layout.codec), context);
        // MPEG-2 carries a timecode in every GOP header: the container's, so
        // that a reader of either finds the same (drop-frame from its ';').
        if (codec.id == AV_CODEC_ID_MPEG2VIDEO) {
            Checked(av_opt_set(context.priv_data, "gop_timecode", layout.timecode.c_str(), 0),
                    "the GOP timecode " + layout.timecode);
        }
        OpenEncoder(codec, context);
    }

    void OpenVideo() {
        OpenVideoEncoder();
        videoStream = &NewStream(*video);
        videoStream->avg_frame_rate = video->framerate;
        videoStream->sample_aspect_ratio = video->sample_aspect_ratio;
        // Reuse needs both the codec table's permission and the environment setting left off.
        reusesPackets = FormatOf(layout.codec).reusesPackets && !EncodesEveryFrame();
    }

    void OpenAudio() {
        const std::vector<int32_t> groups = layout.channelGroups.empty()
                                                ? std::vector<int32_t>{layout.channelCount}
                                                : layout.channelGroups;
        if (!layout.monoTracks) {
            // Several groups make no one layout that players know.
            OpenAudioTrack(groups.size() == 1 ? LayoutOf(layout.channelCount)
                                              : UnlabelledLayout(layout.channelCount),
                           0);
            return;
        }
        int firstChannel = 0;
        // With groups of 6 and 2, the first six tracks read channels 0 to 5 and the next two read
        // 6 and 7.
        for (const int32_t group : groups) {
            const AVChannelLayout channels = LayoutOf(group);
            const std::vector<std::string> names = ChannelNames(LayoutForCount(group));
            for (int channel = 0; channel < group; ++channel) {
                // Each track labelled with its channel where its group's layout names it.
                const AVChannel named = av_channel_layout_channel_from_index(&channels, channel);
                AVChannelLayout mono = UnlabelledLayout(1);
                // A layout without names yields a negative channel, and the track stays
                // unlabelled. Otherwise the channel number is a bit of the mask: the centre of 5.1
                // is channel 2, so its mask is 1 << 2 = 4.
                if (named >= 0 && named < 64) {
                    Checked(av_channel_layout_from_mask(&mono, uint64_t{1} << named),
                            "channel label");
                }
                OpenAudioTrack(mono, firstChannel + channel);
                // Its name as a track title where the muxer writes one (Matroska).
                Checked(av_dict_set(&audioTracks.back().stream->metadata, "title",
                                    names[static_cast<std::size_t>(channel)].c_str(), 0),
                        "track title");
            }
            firstChannel += group;
        }
    }

    void OpenAudioTrack(const AVChannelLayout& channels, int firstChannel) {
        const AVCodec& codec = EncoderNamed("pcm_s24le");
        AudioTrack track;
        track.encoder = NewEncoder(codec);
        track.firstChannel = firstChannel;
        AVCodecContext& context = *track.encoder;
        // The encoder keeps the upper 24 bits of each 32-bit sample.
        context.sample_fmt = AV_SAMPLE_FMT_S32;
        context.sample_rate = layout.sampleRate;
        // Ticks of one sample frame, so `samples` serves directly as the timestamp.
        context.time_base = {1, layout.sampleRate};
        Checked(av_channel_layout_copy(&context.ch_layout, &channels), "channel layout");
        OpenEncoder(codec, context);
        track.stream = &NewStream(context);
        audioTracks.push_back(std::move(track));
    }

    // The order matters. The muxer comes first because opening an encoder reads its flags and
    // streams are added to it; streams, metadata and flags must all be in place before the header
    // is written. The descriptor is attached last, so a refused request or an encoder that will
    // not open puts nothing in the file.
    void Open(int descriptor) {
        const std::string refusal = WhyNotWritable(layout);
        if (!refusal.empty()) throw MediaError(refusal);
        const ContainerFormat& container = FormatOf(layout.container);
        AVFormatContext* context = nullptr;
        Checked(avformat_alloc_output_context2(&context, nullptr,
                                               std::string(container.muxer).c_str(), nullptr),
                "cannot write " + std::string(container.description));
        output.reset(context);
        OpenVideo();
        OpenAudio();
        Checked(av_dict_set(&output->metadata, "timecode", layout.timecode.c_str(), 0), "timecode");
        Checked(av_dict_set(&output->metadata, "creation_time",
                            CreationTimeText(layout.creationTime).c_str(), 0),
                "creation time");
        // Asks FFmpeg to leave out data that varies from run to run.
        if (layout.reproducible) output->flags |= AVFMT_FLAG_BITEXACT;
        io = DescriptorOutput(descriptor);
        output->pb = io.get();
        // Tells FFmpeg that `pb` is the caller's, so it does not close what `io` owns.
        output->flags |= AVFMT_FLAG_CUSTOM_IO;
        Checked(avformat_write_header(output.get(), nullptr), "cannot start the file");
    }

    // Hands every packet the encoder has ready to the muxer; `last`, when
    // given, keeps a reference to the last of them.
    void Drain(AVCodecContext& context, AVStream& stream, AVPacket* last = nullptr) {
        for (;;) {
            const int result = avcodec_receive_packet(&context, packet.get());
            // EAGAIN means the encoder wants more input, and EOF that it has been flushed and is
            // empty; both end the loop normally.
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
            Checked(result, "encoding failed");
            if (last != nullptr) {
                // The reference is taken before WritePacket, which rescales the timestamps and
                // gives the packet away. The old one is released first because av_packet_ref
                // overwrites its target without freeing it.
                av_packet_unref(last);
                Checked(av_packet_ref(last, packet.get()), "out of memory for a packet");
            }
            WritePacket(context, stream);
        }
    }

    void WritePacket(AVCodecContext& context, AVStream& stream) {
        // From encoder ticks to the stream's: frame 10 at 25 fps, in a stream of 1/12800 s,
        // becomes 10 x 512 = 5120.
        av_packet_rescale_ts(packet.get(), context.time_base, stream.time_base);
        packet->stream_index = stream.index;
        Checked(av_interleaved_write_frame(output.get(), packet.get()), "writing failed");
    }

    // The last picture's packet again, as the encoder would have made it for
    // this frame: only the timestamps differ.
    void RepeatPicturePacket() {
        if (!pictureFrame) throw MediaError("a repeated picture before the first one");
        // Needed once per run of repeats. A flushed encoder takes no more frames, which `drained`
        // records for EncodePicture and Finish.
        if (!drained) {
            // The encoder's frame threads hold the last picture's packet back
            // until more pictures come; draining hands it over.
            Checked(avcodec_send_frame(video.get(), nullptr), "encoding failed");
            Drain(*video, *videoStream, picturePacket.get());
            drained = true;
        }
        Checked(av_packet_ref(packet.get(), picturePacket.get()), "out of memory for a packet");
        // Decode and presentation times are equal because packets are reused only for codecs whose
        // frames do not depend on one another. If picture 0 is repeated twice, the copies get 1
        // and 2, and the next new picture gets 3.
        packet->pts = packet->dts = frames++;
        WritePacket(*video, *videoStream);
    }

    AVPixelFormat PixelFormat() const {
        return FormatOf(layout.codec).bitDepth == 8 ? AV_PIX_FMT_YUV422P : AV_PIX_FMT_YUV422P10LE;
    }

    void KeepPicture(const Picture422& next) {
        // A new buffer for each picture: the encoder's threads may still be reading the previous
        // one, and overwriting it would change a picture already sent.
        FramePtr frame = NewFrame();
        frame->format = PixelFormat();
        frame->width = next.width;
        frame->height = next.height;
        Checked(av_frame_get_buffer(frame.get(), 0), "out of memory for a picture");
        const auto copy = frame->format == AV_PIX_FMT_YUV422P ? CopyPlaneTo8Bits : CopyPlane;
        copy(next.y, next.width, next.height, *frame, 0);
        // In 4:2:2 the chroma planes have half the width but the full height.
        copy(next.cb, next.width / 2, next.height, *frame, 1);
        copy(next.cr, next.width / 2, next.height, *frame, 2);
        TagColour(TagsOf(layout.colour), *frame);
        frame->interlaced_frame = layout.interlaced ? 1 : 0;
        frame->top_field_first = layout.topFieldFirst ? 1 : 0;
        frame->sample_aspect_ratio = video->sample_aspect_ratio;
        // Replaced only once the copy is complete, so a failure above leaves the previous picture
        // in place.
        pictureFrame = std::move(frame);
    }

    void EncodePicture(const Picture422& next) {
        // The encoder and the stream are set up for one size, so another cannot be taken midway.
        if (next.width != layout.width || next.height != layout.height) {
            throw MediaError("a picture of " + std::to_string(next.width) + "x" +
                             std::to_string(next.height) + " in a leader of " +
                             std::to_string(layout.width) + "x" + std::to_string(layout.height));
        }
        KeepPicture(next);
        // The old encoder has been flushed; assigning the new one frees it. Frame numbers carry on
        // from `frames`.
        if (drained) {
            OpenVideoEncoder();
            drained = false;
        }
        EncodeKeptPicture();
    }

    // Shared by new pictures and by repeats for codecs that do not reuse packets. Such codecs are
    // not drained before Finish, so their encoder stays open throughout.
    void EncodeKeptPicture() {
        if (!pictureFrame) throw MediaError("a repeated picture before the first one");
        // A new reference to the same pixels: the encoder may hold on to it.
        FramePtr frame = NewFrame();
        Checked(av_frame_ref(frame.get(), pictureFrame.get()), "out of memory for a frame");
        // Set on the new reference, not on pictureFrame, which may be sent again under a later
        // number.
        frame->pts = frames++;
        ++encodedFrames;
        Checked(avcodec_send_frame(video.get(), frame.get()), "encoding failed");
        Drain(*video, *videoStream, reusesPackets ? picturePacket.get() : nullptr);
    }

    // Splits one interleaved block among the tracks: a single track takes every channel, a mono
    // track picks out its own. An empty block is allowed and adds no sound.
    void EncodeAudio(std::span<const int32_t> codes) {
        const auto channels = static_cast<std::size_t>(layout.channelCount);
        if (codes.size() % channels != 0) {
            throw MediaError("an audio block that is not a whole number of sample frames");
        }
        if (codes.empty()) return;
        const auto sampleFrames = codes.size() / channels;
        for (AudioTrack& track : audioTracks) {
            AVFrame& frame = AudioFrame(track, static_cast<int>(sampleFrames));
            const auto trackChannels = static_cast<std::size_t>(frame.ch_layout.nb_channels);
            auto* out = reinterpret_cast<int32_t*>(frame.data[0]);
            // Starts at the track's own channel and steps by whole sample frames: mono track 3 of
            // 8 channels reads values 3, 11, 19 and so on.
            const int32_t* in = codes.data() + track.firstChannel;
            for (std::size_t sample = 0; sample < sampleFrames; ++sample) {
                for (std::size_t c = 0; c < trackChannels; ++c) {
                    // Moves a 24-bit code to the top of 32 bits. The clamp keeps the product in
                    // range: 8388607 x 256 = 2147483392 fits, while one code more would overflow.
                    out[c] = std::clamp(in[c], -8388608, 8388607) * 256;
                }
                out += trackChannels;
                in += channels;
            }
            // All tracks get the same start time, so `samples` moves on only after the loop.
            frame.pts = samples;
            Checked(avcodec_send_frame(track.encoder.get(), &frame), "encoding failed");
            Drain(*track.encoder, *track.stream);
        }
        samples += static_cast<int64_t>(sampleFrames);
    }

    AVFrame& AudioFrame(AudioTrack& track, int sampleFrames) {
        // Blocks may vary in length, such as 1601 and 1602 sample frames at 29.97 fps and 48 kHz;
        // after a 1602 the 1601 fits without a new buffer.
        if (!track.frame || track.capacity < sampleFrames) {
            FramePtr frame = NewFrame();
            frame->format = AV_SAMPLE_FMT_S32;
            frame->sample_rate = layout.sampleRate;
            frame->nb_samples = sampleFrames;
            Checked(av_channel_layout_copy(&frame->ch_layout, &track.encoder->ch_layout),
                    "channel layout");
            Checked(av_frame_get_buffer(frame.get(), 0), "out of memory for audio");
            track.frame = std::move(frame);
            track.capacity = sampleFrames;
        }
        // Set to the full capacity first because, if the encoder still holds the buffer,
        // av_frame_make_writable allocates another sized by nb_samples. Sized for a short block,
        // it would be too small for a later one that `capacity` says will fit.
        track.frame->nb_samples = track.capacity;
        Checked(av_frame_make_writable(track.frame.get()), "out of memory for audio");
        track.frame->nb_samples = sampleFrames;
        return *track.frame;
    }

    // To be called after the last frame. Encoders are flushed before the trailer, since their
    // remaining packets must be in the file before the muxer closes it.
    void Finish() {
        // After a run of repeats the video encoder is already flushed and its packets written.
        if (!drained) {
            Checked(avcodec_send_frame(video.get(), nullptr), "encoding failed");
            Drain(*video, *videoStream);
        }
        for (AudioTrack& track : audioTracks) {
            Checked(avcodec_send_frame(track.encoder.get(), nullptr), "encoding failed");
            Drain(*track.encoder, *track.stream);
        }
        Checked(av_write_trailer(output.get()), "writing failed");
        avio_flush(io.get());
        // Write errors can stay recorded in the I/O context without being returned by a call, so
        // it is asked once more after the flush.
        Checked(io->error, "writing failed");
    }
};

// The settings are copied in before Open reads them. When Open throws, mStreams is already a
// complete member and frees whatever had been opened.
LeaderWriter::LeaderWriter(int descriptor, const LeaderStreams& streams)
    : mStreams(std::make_unique<Streams>()) {
    mStreams->layout = streams;
    mStreams->Open(descriptor);
}

// Defined here, where Streams is a complete type, as the unique_ptr needs in order to delete it.
LeaderWriter::~LeaderWriter() = default;

void LeaderWriter::WriteFrame(const Picture422& picture, std::span<const int32_t> audio) {
    mStreams->EncodePicture(picture);
    mStreams->EncodeAudio(audio);
}

// Needs an earlier WriteFrame; without one, both branches raise MediaError. The sound is encoded
// afresh in either case, since it may change while the picture stands still.
void LeaderWriter::RepeatFrame(std::span<const int32_t> audio) {
    if (mStreams->reusesPackets) {
        mStreams->RepeatPicturePacket();
    } else {
        mStreams->EncodeKeptPicture();
    }
    mStreams->EncodeAudio(audio);
}

void LeaderWriter::Finish() {
    mStreams->Finish();
}

// One new picture followed by 24 repeats counts 1 when packets are reused and 25 when they are
// not.
int64_t LeaderWriter::EncodedFrames() const {
    return mStreams->encodedFrames;
}

}  // namespace barsandtone::media
