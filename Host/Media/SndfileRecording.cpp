// Recordings that libsndfile reads.

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "Base/ChannelLayout.h"
#include "Media/MediaError.h"
#include "Media/RecordingFile.h"

namespace barsandtone::media {
namespace {

// Speaker mask bits: front left 0 ... front right of centre 7, back centre 8,
// side left 9, side right 10.
constexpr int kBackLeft = 4, kBackRight = 5, kSideLeft = 9, kSideRight = 10;

// clang-format off
struct Position {
    int sndfile;
    int maskBit;
};
constexpr Position kSndfilePositions[] = {
    {SF_CHANNEL_MAP_MONO,                   2},
    {SF_CHANNEL_MAP_LEFT,                   0},
    {SF_CHANNEL_MAP_RIGHT,                  1},
    {SF_CHANNEL_MAP_CENTER,                 2},
    {SF_CHANNEL_MAP_FRONT_LEFT,             0},
    {SF_CHANNEL_MAP_FRONT_RIGHT,            1},
    {SF_CHANNEL_MAP_FRONT_CENTER,           2},
    {SF_CHANNEL_MAP_LFE,                    3},
    {SF_CHANNEL_MAP_REAR_LEFT,              kBackLeft},
    {SF_CHANNEL_MAP_REAR_RIGHT,             kBackRight},
    {SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER,   6},
    {SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER,  7},
    {SF_CHANNEL_MAP_REAR_CENTER,            8},
    {SF_CHANNEL_MAP_SIDE_LEFT,              kSideLeft},
    {SF_CHANNEL_MAP_SIDE_RIGHT,             kSideRight},
};
// clang-format on

// The speaker mask bit of a libsndfile channel position, -1 for none.
int SndfilePositionBit(int position) {
    for (const Position& p : kSndfilePositions) {
        if (p.sndfile == position) return p.maskBit;
    }
    return -1;
}

class SndfileRecording : public RecordingFile {
  public:
    SndfileRecording(SNDFILE* file, const SF_INFO& info) : mFile(file), mInfo(info) {}
    ~SndfileRecording() override { sf_close(mFile); }
    SndfileRecording(const SndfileRecording&) = delete;
    SndfileRecording& operator=(const SndfileRecording&) = delete;

    StreamFormat Format() const override {
        return {static_cast<double>(mInfo.samplerate), mInfo.channels};
    }

    std::size_t Read(std::span<float> interleaved) override {
        const auto frames =
            static_cast<sf_count_t>(interleaved.size() / static_cast<std::size_t>(mInfo.channels));
        const sf_count_t read = sf_readf_float(mFile, interleaved.data(), frames);
        if (read < 0 || (read < frames && sf_error(mFile) != SF_ERR_NO_ERROR)) {
            throw MediaError(std::string("reading stopped: ") + sf_strerror(mFile));
        }
        mPosition += read;
        // A compressed file whose header counts more frames than its data holds.
        if (read == 0 && frames > 0 && mPosition < mInfo.frames) {
            throw MediaError("the file ends after " + std::to_string(mPosition) + " of its " +
                             std::to_string(mInfo.frames) + " frames");
        }
        return static_cast<std::size_t>(read);
    }

    int64_t ExpectedFrames() const override { return mInfo.frames; }

    void Rewind() override {
        if (sf_seek(mFile, 0, SEEK_SET) != 0) {
            throw MediaError(std::string("cannot read the file again from its start: ") +
                             sf_strerror(mFile));
        }
        mPosition = 0;
    }

    std::vector<std::string> PositionNames() const override {
        std::vector<int> positions(static_cast<std::size_t>(mInfo.channels));
        const int size = static_cast<int>(positions.size() * sizeof(int));
        if (sf_command(mFile, SFC_GET_CHANNEL_MAP_INFO, positions.data(), size) != SF_TRUE) {
            return std::vector<std::string>(positions.size());
        }
        std::vector<int> bits;
        for (const int p : positions) bits.push_back(SndfilePositionBit(p));
        return SpeakerNamesOfBits(bits);
    }

    std::optional<Timecode> StartTimecode() const override {
        SF_BROADCAST_INFO info{};
        if (sf_command(mFile, SFC_GET_BROADCAST_INFO, &info, sizeof info) != SF_TRUE)
            return std::nullopt;
        const int64_t samples = (static_cast<int64_t>(info.time_reference_high) << 32) |
                                static_cast<int64_t>(info.time_reference_low);
        const TimecodeFormat format = TimecodeFormatFor(VideoFrameRateNamed("25"), true);
        return Timecode::AtFrame(samples * 25 / mInfo.samplerate, format);
    }

    std::string Description() const override {
        SF_FORMAT_INFO major{mInfo.format & SF_FORMAT_TYPEMASK, nullptr, nullptr};
        SF_FORMAT_INFO minor{mInfo.format & SF_FORMAT_SUBMASK, nullptr, nullptr};
        sf_command(nullptr, SFC_GET_FORMAT_INFO, &major, sizeof major);
        sf_command(nullptr, SFC_GET_FORMAT_INFO, &minor, sizeof minor);
        return std::string(major.name ? major.name : "audio") + ", " +
               (minor.name ? minor.name : "samples");
    }

  private:
    SNDFILE* mFile;
    SF_INFO mInfo;
    sf_count_t mPosition = 0;
};

// Bytes a frame of uncompressed samples takes; 0 for a compressed format.
long long FrameBytes(const SF_INFO& info) {
    static const std::pair<int, int> kSizes[] = {
        {SF_FORMAT_PCM_S8, 1}, {SF_FORMAT_PCM_U8, 1}, {SF_FORMAT_PCM_16, 2},
        {SF_FORMAT_PCM_24, 3}, {SF_FORMAT_PCM_32, 4}, {SF_FORMAT_FLOAT, 4},
        {SF_FORMAT_DOUBLE, 8}, {SF_FORMAT_ULAW, 1},   {SF_FORMAT_ALAW, 1},
    };
    for (const auto& [format, bytes] : kSizes) {
        if ((info.format & SF_FORMAT_SUBMASK) == format)
            return static_cast<long long>(bytes) * info.channels;
    }
    return 0;
}

// Each line of the log that starts with `key`, read with `format`.
template <class... Values>
bool Logged(const std::string& log, const char* key, const char* format, Values*... values) {
    for (std::size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
        const std::size_t line = log.rfind('\n', at);
        const std::size_t indent = line == std::string::npos ? 0 : line + 1;
        if (log.find_first_not_of(' ', indent) != at) continue;
        if (std::sscanf(log.c_str() + at, format, values...) == sizeof...(Values)) return true;
    }
    return false;
}

// libsndfile reads a file that is cut short up to its end and notes what the
// header promised in its log: "data : N (should be M)" (WAV), a COMM frame
// count above what the SSND chunk holds (AIFF), a ds64 data size above what
// the file holds (RF64). A size of 0 or all ones is a writer that did not know
// the length: not cut short.
std::optional<std::string> CutShort(SNDFILE* file, const SF_INFO& info) {
    std::string log(16384, '\0');
    sf_command(file, SFC_GET_LOG_INFO, log.data(), static_cast<int>(log.size()));
    auto unknown = [](unsigned long long n) { return n == 0 || n == 0xFFFFFFFFull || n == ~0ull; };
    unsigned long long declared = 0, present = 0;
    if (Logged(log, "data : ", "data : %llu (should be %llu)", &declared, &present) &&
        declared > present && !unknown(declared))
        return "its data chunk declares " + std::to_string(declared) + " bytes and holds " +
               std::to_string(present);
    // A frame count has no "unknown" value: all ones promises that many frames.
    if (Logged(log, "*** Frame count read from 'COMM' chunk",
               "*** Frame count read from 'COMM' chunk (%llu) not equal to frame count\n*** "
               "calculated from length of 'SSND' chunk (%llu)",
               &declared, &present) &&
        declared > present)
        return "its COMM chunk promises " + std::to_string(declared) + " frames and it holds " +
               std::to_string(present);
    const long long frameBytes = FrameBytes(info);
    if (frameBytes > 0 && Logged(log, "Data size : ", "Data size : %llu", &declared) &&
        !unknown(declared) &&
        declared / static_cast<unsigned long long>(frameBytes) >
            static_cast<unsigned long long>(info.frames))
        return "its ds64 chunk declares " + std::to_string(declared) +
               " bytes of data and it holds " +
               std::to_string(static_cast<long long>(info.frames) * frameBytes);
    return std::nullopt;
}

}  // namespace

std::unique_ptr<RecordingFile> OpenWithSndfile(int descriptor) {
    // libsndfile opens the same file again through its descriptor's name:
    // libsndfile may close a descriptor it was lent when it does not know the
    // format.
    const std::string name = "/proc/self/fd/" + std::to_string(descriptor);
    SF_INFO info{};
    SNDFILE* handle = sf_open(name.c_str(), SFM_READ, &info);
    if (handle == nullptr) return nullptr;
    auto recording = std::make_unique<SndfileRecording>(handle, info);
    if (const std::optional<std::string> reason = CutShort(handle, info)) {
        throw MediaError("the file is cut short: " + *reason);
    }
    // Float files may hold samples beyond full scale: keep them, to be counted as clipped.
    sf_command(handle, SFC_SET_CLIPPING, nullptr, SF_FALSE);
    return recording;
}

}  // namespace barsandtone::media
