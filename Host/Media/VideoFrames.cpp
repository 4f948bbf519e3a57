/*
 * Opens a media file with FFmpeg, gathers what its video stream says of itself, and hands out
 * frames by index as planes of 16-bit codes. Start builds the chain from file descriptor to
 * decoder and fills mInfo; it has to return true before a frame is asked for. Frame then reads on
 * or calls Seek, pulls pictures from Decode until IndexOf places one at or past the index, and has
 * Copy unpack it. mStart and mRate convert between time stamps and indices in both directions, so
 * Seek and IndexOf must use them alike. mNext carries the reading position from one call to the
 * next.
 */
#include "Media/VideoFrames.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cstring>

#include "Base/Interruption.h"
#include "Media/FFmpegHandles.h"
#include "Media/MediaError.h"
#include "Media/RegularFile.h"

namespace barsandtone::media {
namespace {

// With flags 0 the key must match as a whole but in any case. The value is copied, so the result
// does not depend on the dictionary's lifetime.
std::optional<std::string> TimecodeTag(AVDictionary* metadata) {
    const AVDictionaryEntry* entry = av_dict_get(metadata, "timecode", nullptr, 0);
    if (entry == nullptr) return std::nullopt;
    return std::string(entry->value);
}

const char* FieldOrderName(AVFieldOrder order) {
    switch (order) {
        case AV_FIELD_PROGRESSIVE: return "progressive";
        case AV_FIELD_TT: return "tt";
        case AV_FIELD_BB: return "bb";
        case AV_FIELD_TB: return "tb";
        case AV_FIELD_BT: return "bt";
        default: return "unknown";
    }
}

// BT.470BG and SMPTE 170M share one set of coefficients, hence one result. Anything else, an
// unspecified matrix included, stays empty rather than being guessed.
std::optional<YCbCrMatrix> MatrixOf(AVColorSpace space) {
    switch (space) {
        case AVCOL_SPC_BT709: return YCbCrMatrix::kBt709;
        case AVCOL_SPC_BT470BG:
        case AVCOL_SPC_SMPTE170M: return YCbCrMatrix::kBt601;
        default: return std::nullopt;
    }
}

// FFmpeg's MPEG range is the limited one and its JPEG range the full one; an unspecified range
// stays empty.
std::optional<ColourRange> RangeOf(AVColorRange range) {
    switch (range) {
        case AVCOL_RANGE_MPEG: return ColourRange::kVideo;
        case AVCOL_RANGE_JPEG: return ColourRange::kFull;
        default: return std::nullopt;
    }
}

// Frames beyond the next one that are reached by decoding on rather than
// by seeking.
constexpr int64_t kDecodeOnLimit = 12;

class AvVideoFrames final : public VideoFrames {
  public:
    // False means there is no video to be had here, which Open turns into null; a video stream
    // that is there but cannot be decoded raises MediaError instead.
    bool Start(const std::filesystem::path& file) {
        mFile = OpenRegularFile(file);
        mInput = DescriptorInput(mFile->Descriptor());
        AVFormatContext* opened = avformat_alloc_context();
        if (opened == nullptr) throw MediaError("out of memory");
        // The input must be attached before avformat_open_input, which would otherwise open the
        // name itself.
        opened->pb = mInput.get();
        // The name only hints at the format; the bytes come through mInput,
        // so that a file named "pipe:0" or "concat:x" is read as itself.
        if (avformat_open_input(&opened, file.c_str(), nullptr, nullptr) < 0) return false;
        // Ownership passes only now: avformat_open_input frees the context itself when it fails,
        // so the early return above leaks nothing.
        mFormat.reset(opened);
        // What libavformat cannot lay out is no video file to it (libsndfile may read it).
        if (avformat_find_stream_info(opened, nullptr) < 0) return false;
        const AVCodec* decoder = nullptr;
        mStream = av_find_best_stream(opened, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        if (mStream == AVERROR_STREAM_NOT_FOUND) return false;
        // A stream without a usable decoder comes back as a different negative code from a missing
        // stream, so it is reported and not taken for a file without video.
        if (mStream < 0 || decoder == nullptr) throw MediaError("no decoder for its video");
        const AVStream& stream = *opened->streams[mStream];
        mCodec.reset(avcodec_alloc_context3(decoder));
        if (!mCodec) throw MediaError("out of memory");
        Checked(avcodec_parameters_to_context(mCodec.get(), stream.codecpar),
                "cannot read its video");
        // Zero lets FFmpeg choose the number of threads. Slice threads share the work of one
        // frame, whereas frame threads would decode several ahead and delay the output. Both
        // settings must precede avcodec_open2.
        mCodec->thread_count = 0;
        mCodec->thread_type = FF_THREAD_SLICE;
        Checked(avcodec_open2(mCodec.get(), decoder, nullptr), "cannot decode its video");
        mPacket = NewPacket();
        mFrame = NewFrame();

        const AVCodecParameters& p = *stream.codecpar;
        mInfo.codec = decoder->name;
        const char* format = av_get_pix_fmt_name(static_cast<AVPixelFormat>(p.format));
        mInfo.pixelFormat = format != nullptr ? format : "unknown";
        mInfo.width = p.width;
        mInfo.height = p.height;
        AVRational rate =
            stream.avg_frame_rate.num > 0 ? stream.avg_frame_rate : stream.r_frame_rate;
        // A rate above zero is needed from here on, since av_inv_q(rate) divides by it in every
        // conversion between time and index.
        if (rate.num <= 0 || rate.den <= 0) rate = {25, 1};
        mRate = rate;
        mInfo.rateNumerator = rate.num;
        mInfo.rateDenominator = rate.den;
        mInfo.frameCount = stream.nb_frames;
        // Without a stored count, the duration in microseconds is turned into frames: 10 s at
        // 30000/1001 is 299.7, rounded to 300. This is an estimate, so the end is found by Frame
        // coming back empty.
        if (mInfo.frameCount <= 0 && opened->duration > 0) {
            mInfo.frameCount =
                av_rescale_q(opened->duration, AVRational{1, AV_TIME_BASE}, av_inv_q(rate));
        }
        const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(p.format));
        // Copy relies on this test. Three components rule out grey pictures, and the flags rule
        // out RGB, palettes, bit-packed data and frames held in hardware memory.
        mInfo.yuv = desc != nullptr && desc->nb_components >= 3 &&
                    (desc->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL |
                                    AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_HWACCEL)) == 0;
        mInfo.tags.matrix = MatrixOf(p.color_space);
        mInfo.tags.range = RangeOf(p.color_range);
        mInfo.matrixTag =
            av_color_space_name(p.color_space) ? av_color_space_name(p.color_space) : "unknown";
        mInfo.rangeTag =
            av_color_range_name(p.color_range) ? av_color_range_name(p.color_range) : "unknown";
        mInfo.fieldOrder = FieldOrderName(p.field_order);
        const AVRational aspect =
            av_guess_sample_aspect_ratio(opened, opened->streams[mStream], nullptr);
        // An unknown ratio has a zero numerator and leaves the default 0:1, which stands for not
        // said.
        if (aspect.num > 0 && aspect.den > 0) {
            mInfo.sampleAspectNumerator = aspect.num;
            mInfo.sampleAspectDenominator = aspect.den;
        }
        mInfo.timecode = TimecodeTag(stream.metadata);
        for (unsigned i = 0; !mInfo.timecode && i < opened->nb_streams; ++i) {
            mInfo.timecode = TimecodeTag(opened->streams[i]->metadata);
        }
        if (!mInfo.timecode) mInfo.timecode = TimecodeTag(opened->metadata);
        mStart = stream.start_time != AV_NOPTS_VALUE ? stream.start_time : 0;
        mInfo.startSeconds = static_cast<double>(mStart) * av_q2d(stream.time_base);
        const int audio = av_find_best_stream(opened, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        // Without an audio stream audioStartSeconds stays empty, while a stream that gives no
        // start time counts as starting at 0.
        if (audio >= 0) {
            const AVStream& sound = *opened->streams[audio];
            mInfo.audioStartSeconds =
                sound.start_time != AV_NOPTS_VALUE
                    ? static_cast<double>(sound.start_time) * av_q2d(sound.time_base)
                    : 0.0;
        }
        return true;
    }

    const VideoStreamInfo& Info() const override { return mInfo; }
    int64_t DecodedFrames() const override { return mDecoded; }

    std::optional<CodePicture> Frame(int64_t index) override {
        // After frame 10 mNext is 11, so 11 to 23 are reached by decoding on, while 24 or a
        // repeated 10 seeks. A repeat must seek because the last picture is not kept for reuse.
        if (index < mNext || index > mNext + kDecodeOnLimit) Seek(index);
        while (true) {
            StopIfInterrupted();
            if (!Decode()) return std::nullopt;
            const int64_t at = IndexOf(*mFrame);
            // The position is taken from the time stamp, not counted, so it is right again with
            // the first frame after a seek, wherever that landed.
            mNext = at + 1;
            // Where the time stamps leave a gap, the next later frame stands in for the missing
            // index.
            if (at >= index) return Copy(*mFrame);
        }
    }

  private:
    // Inverse of the conversion in Seek. With times in milliseconds at 30000/1001, frame 1 is
    // stored as 33, which gives 0.989 and rounds to 1; truncation would make it 0.
    int64_t IndexOf(const AVFrame& frame) const {
        const int64_t pts =
            frame.best_effort_timestamp != AV_NOPTS_VALUE ? frame.best_effort_timestamp : frame.pts;
        const AVRational timeBase = mFormat->streams[mStream]->time_base;
        // Rounded to the nearest frame: containers store times in their own units.
        return av_rescale_q_rnd(pts - mStart, timeBase, av_inv_q(mRate),
                                static_cast<AVRounding>(AV_ROUND_NEAR_INF));
    }

    void Seek(int64_t index) {
        const AVRational timeBase = mFormat->streams[mStream]->time_base;
        // At 25 frames per second and a time base of 1/90000, index 50 lies 180000 units after
        // mStart. Seeking backward lands at or before that point, so Frame can decode forward to
        // it.
        const int64_t target = mStart + av_rescale_q(index, av_inv_q(mRate), timeBase);
        if (av_seek_frame(mFormat.get(), mStream, target, AVSEEK_FLAG_BACKWARD) < 0) {
            // Some files seek only from the start: read on from there.
            Checked(av_seek_frame(mFormat.get(), mStream, mStart, AVSEEK_FLAG_BACKWARD),
                    "cannot seek in its video");
        }
        // Drops frames still buffered from the old position and makes a drained decoder accept
        // packets again; mDrained must be cleared along with it.
        avcodec_flush_buffers(mCodec.get());
        mDrained = false;
        mNext = 0;
    }

    // The next decoded frame into mFrame; false at the end of the stream.
    bool Decode() {
        while (true) {
            // The decoder is asked before it is fed, because one packet may yield several frames
            // and a decoder with output waiting may refuse more input.
            const int got = avcodec_receive_frame(mCodec.get(), mFrame.get());
            if (got == 0) {
                ++mDecoded;
                return true;
            }
            if (got == AVERROR_EOF) return false;
            if (got != AVERROR(EAGAIN)) Checked(got, "cannot decode its video");
            if (mDrained) return false;
            const int read = av_read_frame(mFormat.get(), mPacket.get());
            if (read == AVERROR_EOF) {
                // The null packet makes the decoder release the frames it still holds for
                // reordering; they come out in the following passes before the end is reported.
                mDrained = true;
                Checked(avcodec_send_packet(mCodec.get(), nullptr), "cannot decode its video");
                continue;
            }
            Checked(read, "cannot read its video");
            if (mPacket->stream_index == mStream) {
                const int sent = avcodec_send_packet(mCodec.get(), mPacket.get());
                // Released before the result is checked, so that a failure does not leave the
                // packet holding its data.
                av_packet_unref(mPacket.get());
                Checked(sent, "cannot decode its video");
            } else {
                av_packet_unref(mPacket.get());
            }
        }
    }

    // Size, depth and chroma shifts come from the frame itself, not from mInfo. Codes keep their
    // own depth in the 16-bit elements: 10-bit video stays within 0 to 1023.
    CodePicture Copy(const AVFrame& frame) const {
        const AVPixFmtDescriptor* desc =
            av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
        if (desc == nullptr || !mInfo.yuv) throw MediaError("its video is not Y'CbCr");
        CodePicture picture;
        picture.width = frame.width;
        picture.height = frame.height;
        picture.bits = desc->comp[0].depth;
        picture.chromaShiftX = desc->log2_chroma_w;
        picture.chromaShiftY = desc->log2_chroma_h;
        const int cw = picture.ChromaWidth(), ch = picture.ChromaHeight();
        picture.y.resize(static_cast<std::size_t>(frame.width) * frame.height);
        picture.cb.resize(static_cast<std::size_t>(cw) * ch);
        picture.cr.resize(picture.cb.size());
        // FFmpeg's line reader takes arrays of four planes, while a frame holds eight.
        const uint8_t* data[4] = {frame.data[0], frame.data[1], frame.data[2], frame.data[3]};
        const int lines[4] = {frame.linesize[0], frame.linesize[1], frame.linesize[2],
                              frame.linesize[3]};
        const auto plane = [&](int component, int width, int height, uint16_t* out) {
            const AVComponentDescriptor& c = desc->comp[component];
            // The usual planar layouts are copied as they lie; the rest through FFmpeg's reader.
            const bool plain = (desc->flags & AV_PIX_FMT_FLAG_PLANAR) != 0 && c.shift == 0 &&
                               c.offset == 0 && (desc->flags & AV_PIX_FMT_FLAG_BE) == 0 &&
                               (c.step == 1 || c.step == 2);
            for (int y = 0; y < height; ++y) {
                uint16_t* row = out + static_cast<std::size_t>(y) * width;
                // Rows are linesize bytes apart, which may exceed the picture's width through
                // padding or be negative for a picture stored bottom up, hence the signed offset.
                const uint8_t* from =
                    frame.data[c.plane] + static_cast<std::ptrdiff_t>(y) * frame.linesize[c.plane];
                if (plain && c.step == 2) {
                    std::memcpy(row, from, static_cast<std::size_t>(width) * 2);
                } else if (plain) {
                    std::copy(from, from + width, row);
                } else {
                    // The reader follows the descriptor's shift, offset and byte order; the final
                    // 2 makes it write 16-bit elements.
                    av_read_image_line2(row, data, lines, desc, 0, y, component, width, 0, 2);
                }
            }
        };
        plane(0, frame.width, frame.height, picture.y.data());
        plane(1, cw, ch, picture.cb.data());
        plane(2, cw, ch, picture.cr.data());
        return picture;
    }

    // The file and its input outlive the format context that reads them.
    std::unique_ptr<OpenFile> mFile;
    IoContextPtr mInput;
    InputContextPtr mFormat;
    CodecContextPtr mCodec;
    PacketPtr mPacket;
    FramePtr mFrame;
    int mStream = -1;
    AVRational mRate{25, 1};
    // In units of the stream's time base, as are the frame time stamps it is subtracted from.
    int64_t mStart = 0;
    // The index expected from the next Decode; 0 after a seek only until a frame tells the true
    // position.
    int64_t mNext = 0;
    // Includes the frames Frame passes over on its way to an index; seeking does not reset it.
    int64_t mDecoded = 0;
    // Set once the null packet is due, so no packet is read after the end; only Seek clears it.
    bool mDrained = false;
    VideoStreamInfo mInfo;
};

}  // namespace

std::unique_ptr<VideoFrames> VideoFrames::Open(const std::filesystem::path& file) {
    auto frames = std::make_unique<AvVideoFrames>();
    if (!frames->Start(file)) return nullptr;
    return frames;
}

}  // namespace barsandtone::media
