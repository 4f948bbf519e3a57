#pragma once

#include <sndfile.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "StagedOutputs.h"
#include "WavChannelLayout.h"

namespace barsandtone {

// A 32-bit float WAVE_FORMAT_EXTENSIBLE file written through libsndfile, with
// the speaker mask of the clip's channel layout. Takes the module's channel
// buffers and stores them in the file's channel order. [one thread]
class WavWriter {
  public:
    // Writes into the staged file. Raises HostError when libsndfile refuses it.
    WavWriter(const StagedFile& file, int32_t sampleRate, int32_t channelCount);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Appends `frames` samples of every module channel. Raises HostError when
    // the file cannot take them.
    void Write(std::span<const std::vector<float>> moduleChannels, std::size_t frames);
    // Completes the header; raises HostError on failure.
    void Close();

  private:
    [[noreturn]] void Fail(const char* what) const;

    std::filesystem::path mFile;
    WavChannelLayout mLayout;
    SNDFILE* mHandle = nullptr;
    std::vector<float> mInterleaved;
};

}  // namespace barsandtone
