#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Base/ChannelLayout.h"
#include "Media/StagedOutputs.h"

namespace barsandtone::media {

// How the samples are stored: the module's exact floats, or PCM rounded to
// nearest with saturation and no dither (ToPcmCode).
enum class SampleFormat { kFloat32, kPcm24, kPcm16 };

struct SampleFormatName {
    SampleFormat format;
    std::string_view option;       // as --sample-format takes it: "s24"
    std::string_view description;  // "24-bit PCM"
    int bytes;                     // per sample
};

// f32, s24, s16 in that order.
std::span<const SampleFormatName> SampleFormatNames();
const SampleFormatName& NameOf(SampleFormat format);

// The broadcast extension ("bext") of a delivery WAV file.
struct BroadcastInfo {
    std::string description;     // what the audio carries; up to 256 characters
    std::string originator;      // the program that wrote it; up to 32 characters
    uint64_t timeReference = 0;  // the first sample's count since midnight
};

struct WavFormat {
    int32_t sampleRate = 48000;
    ChannelLayout layout;  // the channel count, file order and speaker mask
    SampleFormat sampleFormat = SampleFormat::kFloat32;
    std::optional<BroadcastInfo> broadcast;  // empty: no bext chunk
    bool rf64 = false;                       // RF64 (64-bit sizes) instead of RIFF
};

// The most sample data a RIFF file can count in its 32-bit sizes, with room
// for the header chunks before the data.
constexpr int64_t kLargestRiffData = 0xFFFFFFFFLL - 4096;

// True when `frames` frames of the format pass what RIFF can hold, so that
// the file must be RF64.
bool NeedsRf64(int64_t frames, int32_t channelCount, SampleFormat format);

// A WAVE_FORMAT_EXTENSIBLE file (RIFF or RF64) written through libsndfile,
// with the speaker mask of its layout. Takes the module's channel buffers and
// stores them in the file's channel order. [one thread]
class WavWriter {
  public:
    // Writes into the staged file. Raises MediaError when libsndfile refuses it.
    WavWriter(const StagedFile& file, const WavFormat& format);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Appends `frames` samples of every module channel. Raises MediaError when
    // the file cannot take them.
    void Write(std::span<const std::vector<float>> moduleChannels, std::size_t frames);
    // Completes the header; raises MediaError on failure.
    void Close();

  private:
    struct File;  // libsndfile's handle and what it is written with
    std::unique_ptr<File> mFile;
};

}  // namespace barsandtone::media
