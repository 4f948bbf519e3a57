#include "FFmpegHandles.h"

#include "MediaError.h"

namespace barsandtone::media {

void OutputContextFree::operator()(AVFormatContext* context) const {
    if (context->pb != nullptr && !(context->oformat->flags & AVFMT_NOFILE)) {
        avio_closep(&context->pb);
    }
    avformat_free_context(context);
}

int Checked(int result, const std::string& what) {
    if (result >= 0) return result;
    char message[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(result, message, sizeof message);
    throw MediaError(what + ": " + message);
}

FramePtr NewFrame() {
    FramePtr frame(av_frame_alloc());
    if (!frame) throw MediaError("out of memory for a frame");
    return frame;
}

PacketPtr NewPacket() {
    PacketPtr packet(av_packet_alloc());
    if (!packet) throw MediaError("out of memory for a packet");
    return packet;
}

}  // namespace barsandtone::media
