// The audio of files that libavformat reads: the first audio stream, decoded
// with libavcodec.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "HostErrors.h"
#include "LayoutNames.h"
#include "Media/FFmpegHandles.h"
#include "Media/MediaError.h"
#include "RecordingFile.h"

namespace barsandtone {
namespace {

// av_strerror fills in a generic message even for a code it does not know, so the text is usable
// either way.
std::string AvText(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

// The samples of a decoded frame as floats, interleaved.
template <class T>
float AsFloat(const uint8_t* data, std::size_t i) {
    // Copied out byte by byte because the data pointer has no type and need not be aligned for T.
    // Unsigned 8-bit samples are centred on 128, so 0 becomes -1 and 128 becomes 0.
    T value;
    std::memcpy(&value, data + i * sizeof(T), sizeof(T));
    if constexpr (std::is_same_v<T, uint8_t>) {
        return (static_cast<float>(value) - 128.0f) / 128.0f;
    } else if constexpr (std::is_integral_v<T>) {
        // Dividing by the magnitude of the lowest value maps 16-bit -32768 to exactly -1 and 32767
        // to just under 1. The negation happens in double, since the lowest integer has no
        // positive counterpart in its own type.
        return static_cast<float>(static_cast<double>(value) /
                                  -static_cast<double>(std::numeric_limits<T>::min()));
    } else {
        return static_cast<float>(value);
    }
}

// Planar frames keep each channel in its own plane; packed ones hold all channels in plane 0,
// already in output order. In stereo, frame 3 of the second channel lands at index 3 * 2 + 1 = 7
// in both cases. The resize makes out exactly one frame long, dropping what it held.
template <class T>
void Interleave(const AVFrame& frame, int channels, bool planar, std::vector<float>& out) {
    const auto n = static_cast<std::size_t>(frame.nb_samples);
    const auto c = static_cast<std::size_t>(channels);
    out.resize(n * c);
    for (std::size_t ch = 0; ch < c; ++ch) {
        for (std::size_t i = 0; i < n; ++i) {
            out[i * c + ch] = planar ? AsFloat<T>(frame.extended_data[ch], i)
                                     : AsFloat<T>(frame.extended_data[0], i * c + ch);
        }
    }
}

// Decodes one audio stream on demand. Start opens the file and resets all reading state; Read
// hands out samples from mPending and calls Decode when they run out; Rewind starts again from the
// same descriptor. Nothing else may be called until Start has returned true, as the other methods
// use the codec and format contexts unchecked.
class AvRecording : public RecordingFile {
  public:
    AvRecording(int descriptor, std::filesystem::path file)
        : mDescriptor(descriptor), mPath(std::move(file)) {}

    // False when libavformat does not know the file at all.
    bool Start() {
        // The old format context must go before mInput is replaced, because it still points at
        // that reader.
        mFormat.reset();
        try {
            mInput = media::DescriptorInput(mDescriptor);
        } catch (const media::MediaError& failure) {
            throw HostError(failure.what());
        }
        AVFormatContext* opened = avformat_alloc_context();
        if (opened == nullptr) throw HostError("out of memory");
        opened->pb = mInput.get();
        // The name only hints at the format; the bytes come through mInput.
        if (avformat_open_input(&opened, mPath.c_str(), nullptr, nullptr) < 0) return false;
        // Ownership passes to mFormat only after a successful open: on failure avformat_open_input
        // frees the context itself, so holding it earlier would free it twice.
        mFormat.reset(opened);
        if (const int e = avformat_find_stream_info(opened, nullptr); e < 0) {
            throw HostError("cannot read its streams: " + AvText(e));
        }
        const AVCodec* decoder = nullptr;
        // Picks one stream and its decoder together; a negative result is an error code, which
        // tells a missing decoder from a file with no audio.
        mStream = av_find_best_stream(opened, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
        if (mStream < 0 || decoder == nullptr) {
            throw HostError(mStream == AVERROR_DECODER_NOT_FOUND ? "no decoder for its audio"
                                                                 : "it holds no audio stream");
        }
        mCodec.reset(avcodec_alloc_context3(decoder));
        mPacket.reset(av_packet_alloc());
        mFrame.reset(av_frame_alloc());
        if (!mCodec || !mPacket || !mFrame) throw HostError("out of memory");
        const AVCodecParameters* parameters = opened->streams[mStream]->codecpar;
        if (const int e = avcodec_parameters_to_context(mCodec.get(), parameters); e < 0) {
            throw HostError("cannot decode its audio: " + AvText(e));
        }
        if (const int e = avcodec_open2(mCodec.get(), decoder, nullptr); e < 0) {
            throw HostError("cannot decode its audio: " + AvText(e));
        }
        // Taken from the opened decoder, not from the container's parameters, since opening may
        // settle them. Convert holds every later frame to these two values.
        mChannels = mCodec->ch_layout.nb_channels;
        mRate = mCodec->sample_rate;
        // Start also serves Rewind, so leftovers of an earlier pass are cleared here; a stale
        // mEnded would make the second pass end at once.
        mPending.clear();
        mTaken = 0;
        mFlushed = false;
        mEnded = false;
        mDecoded = 0;
        mLastPacketEnd = 0;
        return true;
    }

    lineup::StreamFormat Format() const override { return {static_cast<double>(mRate), mChannels}; }

    // Counts in frames, one sample per channel, and returns fewer than asked only when the audio
    // has ended. Asked for 1000 frames with 600 of 1024 pending already taken, it copies 424,
    // decodes again and goes on with the remaining 576.
    std::size_t Read(std::span<float> interleaved) override {
        const auto channels = static_cast<std::size_t>(mChannels);
        const std::size_t wanted = interleaved.size() / channels;
        std::size_t given = 0;
        while (given < wanted) {
            // Decode is called only once the pending frame is used up, because Convert overwrites
            // mPending and sets mTaken back to 0.
            if (mTaken == mPending.size() / channels && !Decode()) break;
            const std::size_t frames =
                std::min(wanted - given, mPending.size() / channels - mTaken);
            std::copy_n(mPending.begin() + static_cast<std::ptrdiff_t>(mTaken * channels),
                        frames * channels,
                        interleaved.begin() + static_cast<std::ptrdiff_t>(given * channels));
            mTaken += frames;
            given += frames;
        }
        return given;
    }

    // Goes back by reopening, not by seeking, so the decoder starts with no memory of earlier
    // packets. The format is saved first because Start overwrites it, and a change is refused
    // since callers may rely on what Format gave before.
    void Rewind() override {
        mCodec.reset();
        mFormat.reset();
        const int channels = mChannels, rate = mRate;
        if (!Start() || mChannels != channels || mRate != rate) {
            throw HostError("the file reads differently the second time");
        }
    }

    // libavutil numbers its channels as the speaker mask numbers its bits.
    std::vector<std::string> PositionNames() const override {
        const AVChannelLayout& layout = mCodec->ch_layout;
        // A position left at -1 has no speaker bit: that covers layouts without a known order as
        // well as channels numbered 32 or above, which do not fit a 32-bit mask.
        std::vector<int> bits(static_cast<std::size_t>(mChannels), -1);
        if (layout.order == AV_CHANNEL_ORDER_NATIVE || layout.order == AV_CHANNEL_ORDER_CUSTOM) {
            for (int i = 0; i < mChannels; ++i) {
                const AVChannel channel =
                    av_channel_layout_channel_from_index(&layout, static_cast<unsigned>(i));
                if (channel >= 0 && channel < 32) bits[static_cast<std::size_t>(i)] = channel;
            }
        }
        return SpeakerNamesOfBits(bits);
    }

    std::string Description() const override {
        return std::string(mFormat->iformat->name) + ", " + avcodec_get_name(mCodec->codec_id);
    }

  private:
    // Fills mPending with the next decoded frame; false at the end.
    bool Decode() {
        // Each turn asks the decoder for a frame first and feeds it a packet only when it answers
        // EAGAIN, since one packet may yield several frames or none. A frame without samples
        // leaves mPending empty and the loop goes on, so true means there is something to read.
        while (!mEnded) {
            const int got = avcodec_receive_frame(mCodec.get(), mFrame.get());
            if (got == 0) {
                Convert(*mFrame);
                av_frame_unref(mFrame.get());
                if (!mPending.empty()) return true;
                continue;
            }
            if (got == AVERROR_EOF) {
                End();
                break;
            }
            if (got != AVERROR(EAGAIN)) throw DecodeFailure(got);
            // After the flush no more input can come, so a decoder that still asks for some is
            // treated as finished.
            if (mFlushed) {
                End();
                break;
            }
            const int read = av_read_frame(mFormat.get(), mPacket.get());
            if (read == AVERROR_EOF) {
                // A null packet tells the decoder to drain: it gives out the frames it holds back
                // and then reports AVERROR_EOF, which leads to End.
                mFlushed = true;
                avcodec_send_packet(mCodec.get(), nullptr);
                continue;
            }
            if (read < 0) throw HostError("reading stopped: " + AvText(read));
            if (mPacket->stream_index == mStream) {
                // A negative pos means the container does not know where the packet lies, so the
                // last known end is kept. Packets of other streams are skipped without decoding.
                if (mPacket->pos >= 0) mLastPacketEnd = mPacket->pos + mPacket->size;
                const int sent = avcodec_send_packet(mCodec.get(), mPacket.get());
                if (sent < 0 && sent != AVERROR(EAGAIN)) {
                    av_packet_unref(mPacket.get());
                    // A packet the file's end cut through.
                    if (avio_feof(mFormat->pb))
                        throw HostError(
                            "the file is cut short: its last packet of audio is incomplete");
                    throw HostError("cannot decode its audio: " + AvText(sent));
                }
            }
            av_packet_unref(mPacket.get());
        }
        return false;
    }

    // A packet that the file's end cut through is a file cut short.
    HostError DecodeFailure(int error) const {
        // avio_size is negative when the size is unknown, which leaves only the end-of-file test.
        // A packet at 1000 of 400 bytes ends at 1400, so in a file of 1200 bytes it was cut.
        const int64_t size = avio_size(mFormat->pb);
        if (avio_feof(mFormat->pb) || (size > 0 && mLastPacketEnd > size))
            return HostError("the file is cut short: its last packet of audio is incomplete");
        return HostError("cannot decode its audio: " + AvText(error));
    }

    // The audio ends: it must hold what the container promises (its stream's
    // duration, else the file's), to within a tenth of a second, as the codecs' padding allows.
    void End() {
        // Set before the check, so that if it throws, a later Decode returns false and does not go
        // back to the decoder.
        mEnded = true;
        const AVStream& stream = *mFormat->streams[mStream];
        double promised = 0.0;
        // Stream durations count in the stream's time base: 480000 at 1/48000 is 10 s. When
        // neither duration is known, promised stays 0 and the check passes.
        if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0) {
            promised = static_cast<double>(stream.duration) * av_q2d(stream.time_base);
        } else if (mFormat->duration != AV_NOPTS_VALUE && mFormat->duration > 0) {
            promised = static_cast<double>(mFormat->duration) / AV_TIME_BASE;
        }
        const double held = static_cast<double>(mDecoded) / mRate;
        // The allowance is 0.1 s up to 100 s of audio and a thousandth of the length beyond that,
        // so 300 s may fall 0.3 s short. Audio longer than promised passes.
        if (promised - held > std::max(0.1, 0.001 * promised)) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "the file is cut short: its audio ends after %.3f s of the %.3f s it "
                          "promises",
                          held, promised);
            throw HostError(text);
        }
    }

    void Convert(const AVFrame& frame) {
        // Interleave reads mChannels channels from the frame, so one with fewer would be read past
        // its data.
        if (frame.ch_layout.nb_channels != mChannels || frame.sample_rate != mRate) {
            throw HostError("its audio changes its channels or rate part way");
        }
        mTaken = 0;
        mDecoded += frame.nb_samples;
        const auto format = static_cast<AVSampleFormat>(frame.format);
        const bool planar = av_sample_fmt_is_planar(format) != 0;
        // The packed form of a format folds its planar twin into the same case; planar alone then
        // chooses how Interleave finds the samples.
        switch (av_get_packed_sample_fmt(format)) {
            case AV_SAMPLE_FMT_U8: return Interleave<uint8_t>(frame, mChannels, planar, mPending);
            case AV_SAMPLE_FMT_S16: return Interleave<int16_t>(frame, mChannels, planar, mPending);
            case AV_SAMPLE_FMT_S32: return Interleave<int32_t>(frame, mChannels, planar, mPending);
            case AV_SAMPLE_FMT_S64: return Interleave<int64_t>(frame, mChannels, planar, mPending);
            case AV_SAMPLE_FMT_FLT: return Interleave<float>(frame, mChannels, planar, mPending);
            case AV_SAMPLE_FMT_DBL: return Interleave<double>(frame, mChannels, planar, mPending);
            default: throw HostError("its audio has a sample format this program does not read");
        }
    }

    int mDescriptor;
    std::filesystem::path mPath;
    media::IoContextPtr mInput;  // outlives the format context that reads through it
    media::InputContextPtr mFormat;
    media::CodecContextPtr mCodec;
    media::PacketPtr mPacket;
    media::FramePtr mFrame;
    int mStream = -1;
    int mChannels = 0;
    int mRate = 0;
    std::vector<float> mPending;  // the last decoded frame, interleaved
    std::size_t mTaken = 0;       // its frames already handed out
    // The null packet has been sent; no more packets are read after it.
    bool mFlushed = false;
    bool mEnded = false;
    int64_t mDecoded = 0;        // frames decoded since the start
    int64_t mLastPacketEnd = 0;  // where the container says the last packet ends
};

}  // namespace

// Gives null when libavformat cannot open the file as a known format, and throws HostError when it
// opens but its audio cannot be used. The log level is set for the whole process, so libav's own
// messages stay off the terminal and failures show only through the errors raised here.
std::unique_ptr<RecordingFile> OpenWithAvformat(int descriptor, const std::filesystem::path& file) {
    av_log_set_level(AV_LOG_QUIET);
    auto recording = std::make_unique<AvRecording>(descriptor, file);
    if (!recording->Start()) return nullptr;
    return recording;
}

}  // namespace barsandtone
