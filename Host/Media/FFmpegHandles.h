#pragma once

#include <memory>
#include <string>
#include <string_view>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

namespace barsandtone::media {

// One owner for each FFmpeg object; each frees it with FFmpeg's own function.
struct CodecContextFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct OutputContextFree {
    void operator()(AVFormatContext* context) const { avformat_free_context(context); }
};
// A context that avformat_open_input opened.
struct InputContextFree {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
// A context of DescriptorOutput or DescriptorInput, with its buffer.
struct IoContextFree {
    void operator()(AVIOContext* context) const;
};

using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using OutputContextPtr = std::unique_ptr<AVFormatContext, OutputContextFree>;
using InputContextPtr = std::unique_ptr<AVFormatContext, InputContextFree>;
using IoContextPtr = std::unique_ptr<AVIOContext, IoContextFree>;

// Raises MediaError("`what`: FFmpeg's message") when `result` is a negative
// FFmpeg error code; returns it otherwise, making no string (it is called for
// every packet).
int Checked(int result, std::string_view what);

// A seekable output that writes through `descriptor`, which stays the
// caller's to close. Write errors reach FFmpeg as its error codes.
IoContextPtr DescriptorOutput(int descriptor);
// A seekable input that reads `descriptor` from its start; the descriptor
// stays the caller's to close. For a format context opened with this as its
// `pb`, the context must be closed before this is freed.
IoContextPtr DescriptorInput(int descriptor);

// New objects; raise MediaError when FFmpeg cannot allocate them.
FramePtr NewFrame();
PacketPtr NewPacket();

}  // namespace barsandtone::media
