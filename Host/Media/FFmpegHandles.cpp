/*
 * Lets FFmpeg read and write through a plain file descriptor, and turns FFmpeg's failures into
 * MediaError. DescriptorContext hands FFmpeg the callbacks ReadSome or WriteAll, and Seek; they
 * report failure by returning error codes, while the functions called from C++ throw. The
 * descriptor is borrowed throughout: freeing a context releases its buffer but leaves the
 * descriptor open.
 */
#include "Media/FFmpegHandles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "Media/MediaError.h"

namespace barsandtone::media {
namespace {

constexpr int kIoBufferBytes = 1 << 20;

// The pointer holds the descriptor's number itself, not an address, so there is nothing behind it
// to free or keep alive.
int DescriptorOf(void* opaque) {
    return static_cast<int>(reinterpret_cast<intptr_t>(opaque));
}

// Interrupted or partial writes go on until every byte is written.
int WriteAll(void* opaque, uint8_t* bytes, int count) {
    for (int done = 0; done < count;) {
        // If 60 of 100 bytes are taken, the next turn offers the remaining 40 from where the last
        // stopped.
        const ssize_t written = write(DescriptorOf(opaque), bytes + done, count - done);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return AVERROR(errno);
        done += static_cast<int>(written);
    }
    return count;
}

// Interrupted reads are tried again; 0 bytes is the end of the file.
int ReadSome(void* opaque, uint8_t* bytes, int count) {
    while (true) {
        const ssize_t got = read(DescriptorOf(opaque), bytes, static_cast<std::size_t>(count));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return AVERROR(errno);
        // FFmpeg expects AVERROR_EOF at the end, not 0. A short read is returned as it is, since
        // FFmpeg asks again for more.
        return got == 0 ? AVERROR_EOF : static_cast<int>(got);
    }
}

int64_t Seek(void* opaque, int64_t offset, int whence) {
    const int descriptor = DescriptorOf(opaque);
    // FFmpeg's own request for the file's size: it must not reach lseek, which does not know this
    // value, and it leaves the position unmoved.
    if (whence == AVSEEK_SIZE) {
        struct stat facts {};
        return fstat(descriptor, &facts) == 0 ? facts.st_size : AVERROR(errno);
    }
    const off_t position = lseek(descriptor, offset, whence);
    return position < 0 ? AVERROR(errno) : position;
}

}  // namespace

void IoContextFree::operator()(AVIOContext* context) const {
    // FFmpeg may have replaced the buffer since it was allocated, so the context's current one is
    // freed. This comes first because avio_context_free does not free the buffer.
    av_freep(&context->buffer);
    avio_context_free(&context);
}

namespace {

IoContextPtr DescriptorContext(int descriptor, bool writing) {
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
    if (buffer == nullptr) throw MediaError("out of memory for the file's buffer");
    AVIOContext* context =
        avio_alloc_context(buffer, kIoBufferBytes, writing ? 1 : 0,
                           reinterpret_cast<void*>(static_cast<intptr_t>(descriptor)),
                           writing ? nullptr : ReadSome, writing ? WriteAll : nullptr, Seek);
    // Until a context exists the buffer has no owner, so it is freed by hand here; afterwards
    // IoContextFree takes care of both.
    if (context == nullptr) {
        av_free(buffer);
        throw MediaError(writing ? "out of memory for the file's output"
                                 : "out of memory for the file's input");
    }
    return IoContextPtr(context);
}

}  // namespace

IoContextPtr DescriptorOutput(int descriptor) {
    return DescriptorContext(descriptor, true);
}

IoContextPtr DescriptorInput(int descriptor) {
    // Starts at byte 0 wherever earlier use left the position. A descriptor that cannot seek, such
    // as a pipe, is refused here.
    if (lseek(descriptor, 0, SEEK_SET) != 0) {
        throw MediaError(std::string("cannot read the file from its start: ") +
                         std::strerror(errno));
    }
    return DescriptorContext(descriptor, false);
}

int Checked(int result, std::string_view what) {
    if (result >= 0) return result;
    char message[AV_ERROR_MAX_STRING_SIZE] = {};
    // The result becomes FFmpeg's text for the code, so the exception carries both what was tried
    // and why it failed.
    av_strerror(result, message, sizeof message);
    throw MediaError(std::string(what) + ": " + message);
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
