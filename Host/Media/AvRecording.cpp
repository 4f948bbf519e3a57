// The audio of files that libavformat reads: every audio stream (or those
// asked for), decoded with libavcodec, as one recording whose channels are the
// streams' channels in stream order.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

#include "Base/ChannelLayout.h"
#include "Media/FFmpegHandles.h"
#include "Media/MediaError.h"
#include "Media/RecordingFile.h"

namespace barsandtone::media {
namespace {

std::string AvText(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

// The samples of a decoded frame as floats, interleaved.
template <class T>
float AsFloat(const uint8_t* data, std::size_t i) {
    // Copied out byte by byte, since the data pointer has no type that would let it be read as T
    // directly.
    T value;
    std::memcpy(&value, data + i * sizeof(T), sizeof(T));
    // Unsigned 8-bit audio has its zero at 128: 0 becomes -1, 128 becomes 0 and 255 about 0.992.
    if constexpr (std::is_same_v<T, uint8_t>) {
        return (static_cast<float>(value) - 128.0f) / 128.0f;
    } else if constexpr (std::is_integral_v<T>) {
        // Divides by the size of the type's lowest value, so for 16 bits -32768 becomes exactly -1
        // and 32767 just under 1. The negation happens in double because the lowest integer has no
        // positive counterpart in its own type.
        return static_cast<float>(static_cast<double>(value) /
                                  -static_cast<double>(std::numeric_limits<T>::min()));
    } else {
        return static_cast<float>(value);
    }
}

// Planar frames hold one plane per channel, packed ones a single plane already interleaved. Either
// way sample i of channel ch lands at i · c + ch: in stereo, sample 2 of the second channel goes
// to index 5.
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

// One audio stream being decoded, and what it has decoded but not handed out.
struct Track {
    int stream = -1;
    CodecContextPtr codec;
    int channels = 0;
    // Holds whole frames only: Convert appends them and Read removes them from the front.
    std::deque<float> pending;  // interleaved
    std::vector<float> frame;   // the last decoded frame, interleaved
    // Set by End once the decoder is drained; Read then stops waiting for this track.
    bool ended = false;
    // Counts everything decoded, whether or not Read has handed it out, so that End can compare it
    // with the promised length.
    int64_t decoded = 0;        // frames since the start
    // A byte offset in the file, which DecodeFailure compares with the file's size.
    int64_t lastPacketEnd = 0;  // where the container says its last packet ends

    // OpenTrack refuses a stream without channels, so the divisor is at least 1.
    std::size_t Frames() const { return pending.size() / static_cast<std::size_t>(channels); }
};

// Start opens the container and one decoder per stream, and must succeed before anything else is
// called. Read then asks DecodeMore for packets until each track has enough frames; DecodeMore
// hands a packet to its track's decoder, Receive collects the frames and Convert queues them as
// floats in the track's pending samples. The queues absorb the container's interleaving, where one
// stream may run well ahead of another. Rewind simply starts again.
class AvRecording : public RecordingFile {
  public:
    AvRecording(int descriptor, std::filesystem::path file, std::vector<int> streams)
        : mDescriptor(descriptor), mPath(std::move(file)), mWanted(std::move(streams)) {}

    // False when libavformat does not know the file at all.
    bool Start() {
        // Rewind comes through here too, so the old state goes first, in order of dependence: the
        // decoders, the format context, then the input it reads through.
        mTracks.clear();
        mFormat.reset();
        mInput = DescriptorInput(mDescriptor);
        AVFormatContext* opened = avformat_alloc_context();
        if (opened == nullptr) throw MediaError("out of memory");
        // Set before opening, so that libavformat reads through this input instead of opening the
        // path itself.
        opened->pb = mInput.get();
        // The name only hints at the format; the bytes come through mInput.
        if (avformat_open_input(&opened, mPath.c_str(), nullptr, nullptr) < 0) return false;
        // Owned only from here on: when opening fails, avformat_open_input has already freed the
        // context.
        mFormat.reset(opened);
        if (const int e = avformat_find_stream_info(opened, nullptr); e < 0) {
            throw MediaError("cannot read its streams: " + AvText(e));
        }
        // A copy, so that mWanted stays as it was asked for and a later Start chooses in the same
        // way.
        std::vector<int> streams = mWanted;
        if (streams.empty()) {
            for (unsigned s = 0; s < opened->nb_streams; ++s) {
                if (opened->streams[s]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
                    streams.push_back(static_cast<int>(s));
            }
            if (streams.empty()) throw MediaError("it holds no audio stream");
        }
        for (const int s : streams) OpenTrack(s);
        mPacket.reset(av_packet_alloc());
        mFrame.reset(av_frame_alloc());
        if (!mPacket || !mFrame) throw MediaError("out of memory");
        mChannels = 0;
        for (const Track& track : mTracks) mChannels += track.channels;
        // There is at least one track here, since an empty choice has thrown above.
        mRate = mTracks.front().codec->sample_rate;
        for (const Track& track : mTracks) {
            // Read sets the tracks side by side frame by frame, which only makes sense at one
            // common rate.
            if (track.codec->sample_rate != mRate)
                throw MediaError("its audio streams " + std::to_string(mTracks.front().stream) +
                                 " and " + std::to_string(track.stream) +
                                 " have different sample rates");
        }
        mFlushed = false;
        return true;
    }

    StreamFormat Format() const override { return {static_cast<double>(mRate), mChannels}; }

    // Frames of all the tracks side by side; a track that ends before the
    // others goes on as silence, which the analysis then reports.
    std::size_t Read(std::span<float> interleaved) override {
        const auto channels = static_cast<std::size_t>(mChannels);
        const std::size_t wanted = interleaved.size() / channels;
        // One packet feeds a single track, so this goes on until the slowest one has enough. A
        // track ahead of the others just queues more.
        while (std::any_of(mTracks.begin(), mTracks.end(),
                           [&](const Track& t) { return !t.ended && t.Frames() < wanted; })) {
            if (!DecodeMore()) break;
        }
        std::size_t frames = 0;
        bool anyLeft = false;
        for (const Track& track : mTracks) {
            if (!track.ended) {
                // While tracks are still running, only as many frames go out as each of them has.
                frames = anyLeft ? std::min(frames, track.Frames()) : track.Frames();
                anyLeft = true;
            }
        }
        // Once all have ended, the longest remainder decides. With 300 and 500 frames left and
        // 1024 wanted, 500 go out, the first track filled up with 200 frames of silence; with
        // nothing left the result is 0.
        if (!anyLeft) {
            for (const Track& track : mTracks) frames = std::max(frames, track.Frames());
        }
        frames = std::min(frames, wanted);
        std::size_t at = 0;
        for (Track& track : mTracks) {
            const auto c = static_cast<std::size_t>(track.channels);
            const std::size_t have = std::min(frames, track.Frames());
            for (std::size_t i = 0; i < frames; ++i) {
                for (std::size_t k = 0; k < c; ++k) {
                    // Here at is the track's first channel in the combined frame: after a stereo
                    // track, the next one starts at 2.
                    interleaved[i * channels + at + k] = i < have ? track.pending[i * c + k] : 0.0f;
                }
            }
            // Removes just what was handed out; the surplus waits for the next Read.
            track.pending.erase(track.pending.begin(),
                                track.pending.begin() + static_cast<std::ptrdiff_t>(have * c));
            at += c;
        }
        return frames;
    }

    void Rewind() override {
        // Kept aside because Start overwrites both, and what Format has already told the caller
        // must still hold.
        const int channels = mChannels, rate = mRate;
        if (!Start() || mChannels != channels || mRate != rate) {
            throw MediaError("the file reads differently the second time");
        }
    }

    // libavutil numbers its channels as the speaker mask numbers its bits. A
    // mono stream names no position: a track of a multitrack file is one
    // channel of a layout the streams make together.
    std::vector<std::string> PositionNames() const override {
        // One entry per channel in stream order, -1 where no position is known: a lone stereo
        // stream gives 0 and 1, two mono streams give -1 and -1.
        std::vector<int> bits;
        for (const Track& track : mTracks) {
            const AVChannelLayout& layout = track.codec->ch_layout;
            const bool positioned = (layout.order == AV_CHANNEL_ORDER_NATIVE ||
                                     layout.order == AV_CHANNEL_ORDER_CUSTOM) &&
                                    (track.channels > 1 || mTracks.size() == 1);
            for (int i = 0; i < track.channels; ++i) {
                int bit = -1;
                if (positioned) {
                    const AVChannel channel =
                        av_channel_layout_channel_from_index(&layout, static_cast<unsigned>(i));
                    // The speaker mask has 32 bits; a channel numbered outside them stays without
                    // a position.
                    if (channel >= 0 && channel < 32) bit = channel;
                }
                bits.push_back(bit);
            }
        }
        return SpeakerNamesOfBits(bits);
    }

    // The first stream's length, as its container states it.
    int64_t ExpectedFrames() const override {
        const AVStream& stream = *mFormat->streams[mTracks.front().stream];
        if (stream.duration != AV_NOPTS_VALUE) {
            // From the stream's own time units to samples: 180000 units of 1/90000 s at 48 kHz are
            // 96000 frames.
            return av_rescale_q(stream.duration, stream.time_base, AVRational{1, mRate});
        }
        if (mFormat->duration != AV_NOPTS_VALUE) {
            return av_rescale_q(mFormat->duration, AVRational{1, AV_TIME_BASE},
                                AVRational{1, mRate});
        }
        // 0 stands for a length the container does not state.
        return 0;
    }

    // The container's name, then each track's stream and codec, such as "wav, stream 0 pcm_s16le".
    std::string Description() const override {
        std::string text = mFormat->iformat->name;
        for (const Track& track : mTracks) {
            text += ", stream " + std::to_string(track.stream) + " " +
                    avcodec_get_name(track.codec->codec_id);
        }
        return text;
    }

    // The streams in use, which also tells a caller who asked for none in particular which ones
    // were found.
    std::vector<int> Streams() const override {
        std::vector<int> streams;
        for (const Track& track : mTracks) streams.push_back(track.stream);
        return streams;
    }

    // The "timecode" tag of the file or of a stream, at the rate of its picture.
    std::optional<Timecode> StartTimecode() const override {
        const AVDictionaryEntry* tag = av_dict_get(mFormat->metadata, "timecode", nullptr, 0);
        // The rate assumed when no video stream states one.
        std::string rate = "25";
        for (unsigned s = 0; s < mFormat->nb_streams; ++s) {
            const AVStream& stream = *mFormat->streams[s];
            // The file's own tag comes first, then that of the first stream to have one. The rate
            // is looked for separately, because the tag may sit on a stream without a picture;
            // with several video streams the last one's rate counts.
            if (tag == nullptr) tag = av_dict_get(stream.metadata, "timecode", nullptr, 0);
            if (stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO && stream.avg_frame_rate.num > 0)
                rate = std::to_string(stream.avg_frame_rate.num) + "/" +
                       std::to_string(stream.avg_frame_rate.den);
        }
        if (tag == nullptr) return std::nullopt;
        try {
            const std::string text = tag->value;
            const VideoFrameRate& frameRate = VideoFrameRateNamed(rate);
            // A semicolon, as in 01:00:00;00, is the usual mark of drop-frame counting; the flag
            // is true when there is none.
            return Timecode::Parse(
                text, TimecodeFormatFor(frameRate, text.find(';') == std::string::npos));
        } catch (const UsageError&) {
            return std::nullopt;  // a rate or a timecode this program does not count
        }
    }

  private:
    void OpenTrack(int s) {
        // The number may come straight from the caller, so its range is tested before it is used
        // as an index.
        if (s < 0 || s >= static_cast<int>(mFormat->nb_streams) ||
            mFormat->streams[s]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
            throw MediaError("it has no audio stream " + std::to_string(s));
        const AVCodecParameters* parameters = mFormat->streams[s]->codecpar;
        const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
        if (decoder == nullptr)
            throw MediaError("no decoder for its audio stream " + std::to_string(s));
        // Built up locally and added at the end, so a stream that fails part way never enters
        // mTracks.
        Track track;
        track.stream = s;
        track.codec.reset(avcodec_alloc_context3(decoder));
        if (!track.codec) throw MediaError("out of memory");
        if (const int e = avcodec_parameters_to_context(track.codec.get(), parameters); e < 0)
            throw MediaError("cannot decode its audio: " + AvText(e));
        if (const int e = avcodec_open2(track.codec.get(), decoder, nullptr); e < 0)
            throw MediaError("cannot decode its audio: " + AvText(e));
        // Taken from the opened decoder, whose frames Convert later holds to this count.
        track.channels = track.codec->ch_layout.nb_channels;
        if (track.channels < 1)
            throw MediaError("its audio stream " + std::to_string(s) + " has no channels");
        mTracks.push_back(std::move(track));
    }

    // Null for a stream that is not being decoded, such as video; DecodeMore drops its packets.
    Track* TrackOf(int stream) {
        for (Track& track : mTracks) {
            if (track.stream == stream) return &track;
        }
        return nullptr;
    }

    // Reads one more packet (or flushes the decoders at the end) and takes
    // what the decoders give; false when every track has ended.
    bool DecodeMore() {
        // The decoders are drained only once; after that there is nothing more to read.
        if (mFlushed) return false;
        const int read = av_read_frame(mFormat.get(), mPacket.get());
        if (read == AVERROR_EOF) {
            mFlushed = true;
            for (Track& track : mTracks) {
                // A null packet tells the decoder that no more input follows, so it gives up the
                // frames it still holds back. Those must be received before End compares the
                // length.
                avcodec_send_packet(track.codec.get(), nullptr);
                Receive(track);
                End(track);
            }
            return false;
        }
        if (read < 0) throw MediaError("reading stopped: " + AvText(read));
        Track* track = TrackOf(mPacket->stream_index);
        if (track != nullptr) {
            // Noted before decoding, so that a failure on this very packet can be judged by where
            // it ends. A negative position means unknown and leaves the last value.
            if (mPacket->pos >= 0) track->lastPacketEnd = mPacket->pos + mPacket->size;
            const int sent = avcodec_send_packet(track->codec.get(), mPacket.get());
            if (sent < 0 && sent != AVERROR(EAGAIN)) {
                // The packet is shared by all reads, so its data is released before the exception
                // leaves.
                av_packet_unref(mPacket.get());
                throw DecodeFailure(*track, sent);
            }
        }
        av_packet_unref(mPacket.get());
        if (track != nullptr) Receive(*track);
        return true;
    }

    void Receive(Track& track) {
        // A packet may give no frame, one or several. The loop ends when the decoder wants more
        // input or, after the flush, has nothing left.
        while (true) {
            const int got = avcodec_receive_frame(track.codec.get(), mFrame.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
            if (got < 0) throw DecodeFailure(track, got);
            Convert(track, *mFrame);
            av_frame_unref(mFrame.get());
        }
    }

    // A packet that the file's end cut through is a file cut short.
    MediaError DecodeFailure(const Track& track, int error) const {
        // The size can be negative when the input cannot tell it, hence the test for more than 0.
        // A packet of 2000 bytes at 9000 ends at 11000, past the end of a 10000-byte file, so the
        // file counts as cut short.
        const int64_t size = avio_size(mFormat->pb);
        if (avio_feof(mFormat->pb) || (size > 0 && track.lastPacketEnd > size))
            return MediaError("the file is cut short: its last packet of audio is incomplete");
        return MediaError("cannot decode its audio: " + AvText(error));
    }

    // A track ends: it must hold what the container promises (its stream's
    // duration, else the file's), to within a tenth of a second, as the
    // codecs' padding allows.
    void End(Track& track) {
        track.ended = true;
        const AVStream& stream = *mFormat->streams[track.stream];
        // Stays 0 when neither duration is known, and the test below then passes.
        double promised = 0.0;
        if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0) {
            promised = static_cast<double>(stream.duration) * av_q2d(stream.time_base);
        } else if (mFormat->duration != AV_NOPTS_VALUE && mFormat->duration > 0) {
            promised = static_cast<double>(mFormat->duration) / AV_TIME_BASE;
        }
        const double held = static_cast<double>(track.decoded) / mRate;
        // Beyond 100 s the allowance grows to a thousandth of the promise: of 600 s, 0.6 s may be
        // missing. Audio longer than promised passes.
        if (promised - held > std::max(0.1, 0.001 * promised)) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "the file is cut short: its audio ends after %.3f s of the %.3f s it "
                          "promises",
                          held, promised);
            throw MediaError(text);
        }
    }

    void Convert(Track& track, const AVFrame& frame) {
        // The queued samples carry no format of their own: Read splits them by the track's fixed
        // channel count, and all tracks share one rate.
        if (frame.ch_layout.nb_channels != track.channels || frame.sample_rate != mRate) {
            throw MediaError("its audio changes its channels or rate part way");
        }
        track.decoded += frame.nb_samples;
        const auto format = static_cast<AVSampleFormat>(frame.format);
        const bool planar = av_sample_fmt_is_planar(format) != 0;
        const int c = track.channels;
        // The packed counterpart folds each planar format into its interleaved one, so one case
        // serves both and the planar flag, taken from the original format, picks the layout.
        switch (av_get_packed_sample_fmt(format)) {
            case AV_SAMPLE_FMT_U8: Interleave<uint8_t>(frame, c, planar, track.frame); break;
            case AV_SAMPLE_FMT_S16: Interleave<int16_t>(frame, c, planar, track.frame); break;
            case AV_SAMPLE_FMT_S32: Interleave<int32_t>(frame, c, planar, track.frame); break;
            case AV_SAMPLE_FMT_S64: Interleave<int64_t>(frame, c, planar, track.frame); break;
            case AV_SAMPLE_FMT_FLT: Interleave<float>(frame, c, planar, track.frame); break;
            case AV_SAMPLE_FMT_DBL: Interleave<double>(frame, c, planar, track.frame); break;
            default: throw MediaError("its audio has a sample format this program does not read");
        }
        // The track's frame is only a buffer reused from one decoded frame to the next; the
        // samples are kept in pending.
        track.pending.insert(track.pending.end(), track.frame.begin(), track.frame.end());
    }

    // Kept so that Rewind can build a new input from it.
    int mDescriptor;
    std::filesystem::path mPath;
    std::vector<int> mWanted;  // the streams asked for; empty: every audio stream
    IoContextPtr mInput;       // outlives the format context that reads through it
    InputContextPtr mFormat;
    std::vector<Track> mTracks;  // freed before the format context
    // One packet and one frame serve all the tracks in turn, each emptied after use.
    PacketPtr mPacket;
    FramePtr mFrame;
    // The sum over all tracks: the width of one interleaved frame.
    int mChannels = 0;
    int mRate = 0;
    // Set at the end of the file, cleared by Start so that a rewound recording decodes again.
    bool mFlushed = false;
};

}  // namespace

// Null means that libavformat does not recognise the file; one that it knows but cannot use raises
// MediaError instead.
std::unique_ptr<RecordingFile> OpenWithAvformat(int descriptor, const std::filesystem::path& file,
                                                const std::vector<int>& streams) {
    // The level holds for the whole process, not just this recording. Failures are reported
    // through MediaError.
    av_log_set_level(AV_LOG_QUIET);
    auto recording = std::make_unique<AvRecording>(descriptor, file, streams);
    if (!recording->Start()) return nullptr;
    return recording;
}

}  // namespace barsandtone::media
