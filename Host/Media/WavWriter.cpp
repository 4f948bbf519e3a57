#include "Media/WavWriter.h"

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "Media/MediaError.h"
#include "Media/PcmSamples.h"

namespace barsandtone::media {
namespace {

// clang-format off
constexpr SampleFormatName kSampleFormats[] = {
    {SampleFormat::kFloat32, "f32", "32-bit float", 4},
    {SampleFormat::kPcm24,   "s24", "24-bit PCM",   3},
    {SampleFormat::kPcm16,   "s16", "16-bit PCM",   2},
};
// clang-format on

int SndfileSubtype(SampleFormat format) {
    switch (format) {
        case SampleFormat::kPcm24: return SF_FORMAT_PCM_24;
        case SampleFormat::kPcm16: return SF_FORMAT_PCM_16;
        case SampleFormat::kFloat32: break;
    }
    return SF_FORMAT_FLOAT;
}

// libsndfile takes PCM from the top bits of an int and shifts it down, so a
// code placed there reaches the file unchanged: no scaling, no second rounding.
int PcmBits(SampleFormat format) {
    return NameOf(format).bytes * 8;
}

uint32_t LittleEndian32(const unsigned char* bytes) {
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// An open file descriptor, closed on the way out.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : mFd(fd) {}
    ~FileDescriptor() {
        if (mFd >= 0) close(mFd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return mFd; }

  private:
    int mFd;
};

// Where dwChannelMask lies: 20 bytes into the data of the WAVE_FORMAT_EXTENSIBLE
// "fmt " chunk, which comes first or after the size chunks (ds64, JUNK).
std::optional<off_t> SpeakerMaskOffset(int fd) {
    std::array<unsigned char, 12> header{};
    if (pread(fd, header.data(), header.size(), 0) != static_cast<ssize_t>(header.size()) ||
        (std::memcmp(header.data(), "RIFF", 4) != 0 &&
         std::memcmp(header.data(), "RF64", 4) != 0) ||
        std::memcmp(header.data() + 8, "WAVE", 4) != 0) {
        return std::nullopt;
    }
    off_t at = 12;
    for (int chunk = 0; chunk < 8; ++chunk) {
        std::array<unsigned char, 10> head{};  // id, size and the format tag
        if (pread(fd, head.data(), head.size(), at) != static_cast<ssize_t>(head.size())) break;
        const uint32_t size = LittleEndian32(head.data() + 4);
        if (std::memcmp(head.data(), "fmt ", 4) == 0) {
            const bool extensible = head[8] == 0xFE && head[9] == 0xFF && size >= 24;
            return extensible ? std::optional<off_t>(at + 8 + 20) : std::nullopt;
        }
        at += 8 + static_cast<off_t>(size) + (size & 1);
    }
    return std::nullopt;
}

// libsndfile writes a mask of its own choosing where a layout has none (0x33
// for four channels, 0xFF for eight) and can express only masks with a speaker
// for every channel, so the host writes the mask into the finished file.
void WriteSpeakerMask(const StagedFile& file, uint32_t mask) {
    // The staged descriptor only writes; its open path reopens the same file
    // to read the header as well.
    const FileDescriptor fd(open(file.openPath.c_str(), O_RDWR | O_CLOEXEC));
    if (fd.Get() < 0) {
        throw MediaError("cannot reopen " + file.finalPath.string() + ": " + std::strerror(errno));
    }
    const std::optional<off_t> offset = SpeakerMaskOffset(fd.Get());
    if (!offset) {
        throw MediaError("cannot set the speaker mask of " + file.finalPath.string() +
                         ": no WAVE_FORMAT_EXTENSIBLE format chunk");
    }
    const std::array<unsigned char, 4> bytes = {
        static_cast<unsigned char>(mask), static_cast<unsigned char>(mask >> 8),
        static_cast<unsigned char>(mask >> 16), static_cast<unsigned char>(mask >> 24)};
    if (pwrite(fd.Get(), bytes.data(), bytes.size(), *offset) !=
        static_cast<ssize_t>(bytes.size())) {
        throw MediaError("cannot set the speaker mask of " + file.finalPath.string() + ": " +
                         std::strerror(errno));
    }
}

}  // namespace

std::span<const SampleFormatName> SampleFormatNames() {
    return kSampleFormats;
}

const SampleFormatName& NameOf(SampleFormat format) {
    return *std::find_if(std::begin(kSampleFormats), std::end(kSampleFormats),
                         [&](const SampleFormatName& name) { return name.format == format; });
}

bool NeedsRf64(int64_t frames, int32_t channelCount, SampleFormat format) {
    const double bytes = static_cast<double>(frames) * channelCount * NameOf(format).bytes;
    return bytes > static_cast<double>(kLargestRiffData);
}

struct WavWriter::File {
    StagedFile file;
    WavFormat format;
    SNDFILE* handle = nullptr;
    std::vector<float> floats;
    std::vector<int> ints;

    ~File() {
        if (handle != nullptr) sf_close(handle);
    }

    [[noreturn]] void Fail(const char* what) const {
        throw MediaError(std::string(what) + " " + file.finalPath.string() + ": " +
                         sf_strerror(handle));
    }

    void SetBroadcastInfo(const BroadcastInfo& broadcast) {
        SF_BROADCAST_INFO info{};
        // The fields are fixed-size texts, NUL-padded; a longer text is cut.
        broadcast.description.copy(info.description, sizeof info.description);
        broadcast.originator.copy(info.originator, sizeof info.originator);
        info.time_reference_low = static_cast<uint32_t>(broadcast.timeReference & 0xFFFFFFFFu);
        info.time_reference_high = static_cast<uint32_t>(broadcast.timeReference >> 32);
        info.version = 1;
        if (sf_command(handle, SFC_SET_BROADCAST_INFO, &info, sizeof info) != SF_TRUE) {
            Fail("cannot add the broadcast extension to");
        }
    }
};

WavWriter::WavWriter(const StagedFile& file, const WavFormat& format)
    : mFile(std::make_unique<File>(File{file, format, nullptr, {}, {}})) {
    SF_INFO info{};
    info.samplerate = format.sampleRate;
    info.channels = static_cast<int>(format.layout.moduleChannelAt.size());
    info.format =
        (format.rf64 ? SF_FORMAT_RF64 : SF_FORMAT_WAVEX) | SndfileSubtype(format.sampleFormat);
    mFile->handle = sf_open_fd(file.descriptor, SFM_WRITE, &info, SF_FALSE);
    if (mFile->handle == nullptr) {
        throw MediaError("cannot create " + file.finalPath.string() + ": " + sf_strerror(nullptr));
    }
    // Without the peak chunk and its time stamp, the same clip gives the same
    // file. (libsndfile's RF64 writer keeps it for float samples.)
    sf_command(mFile->handle, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    if (format.broadcast) mFile->SetBroadcastInfo(*format.broadcast);
}

WavWriter::~WavWriter() = default;

void WavWriter::Write(std::span<const std::vector<float>> moduleChannels, std::size_t frames) {
    const std::vector<int>& order = mFile->format.layout.moduleChannelAt;
    const auto count = static_cast<sf_count_t>(frames);
    sf_count_t written = 0;
    if (mFile->format.sampleFormat == SampleFormat::kFloat32) {
        Interleave(moduleChannels, frames, order, mFile->floats,
                   [](float sample) { return sample; });
        written = sf_writef_float(mFile->handle, mFile->floats.data(), count);
    } else {
        const int bits = PcmBits(mFile->format.sampleFormat);
        const int32_t topBits = int32_t{1} << (32 - bits);
        InterleavePcm(moduleChannels, frames, order, bits, mFile->ints);
        for (int32_t& code : mFile->ints) code *= topBits;
        written = sf_writef_int(mFile->handle, mFile->ints.data(), count);
    }
    if (written != count) mFile->Fail("cannot write");
}

void WavWriter::Close() {
    SNDFILE* handle = mFile->handle;
    mFile->handle = nullptr;
    if (sf_close(handle) != 0) {
        throw MediaError("cannot complete " + mFile->file.finalPath.string() + ": " +
                         sf_strerror(nullptr));
    }
    WriteSpeakerMask(mFile->file, mFile->format.layout.speakerMask);
}

}  // namespace barsandtone::media
