/*
 * Writes floating-point WAV audio through libsndfile to a descriptor the caller has already
 * opened. The constructor sets the file's options before any audio goes in, Write can then be
 * called block after block, and Close comes last, as it reports a failure to finish the file.
 */
#include "WavWriter.h"

#include <string>

#include "HostErrors.h"

namespace barsandtone {

WavWriter::WavWriter(const StagedFile& file, int32_t sampleRate, int32_t channelCount)
    : mFile(file.finalPath), mLayout(WavLayoutFor(channelCount)) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channelCount;
    info.format = SF_FORMAT_WAVEX | SF_FORMAT_FLOAT;
    // SF_FALSE keeps sf_close from closing the descriptor, which stays with the caller.
    mHandle = sf_open_fd(file.descriptor, SFM_WRITE, &info, SF_FALSE);
    if (mHandle == nullptr) {
        throw HostError("cannot create " + mFile.string() + ": " + sf_strerror(nullptr));
    }
    // Without the peak chunk and its time stamp, the same clip gives the same file.
    sf_command(mHandle, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    if (!mLayout.sndfilePositions.empty()) {
        std::vector<int> positions = mLayout.sndfilePositions;
        const auto bytes = static_cast<int>(positions.size() * sizeof(int));
        if (sf_command(mHandle, SFC_SET_CHANNEL_MAP_INFO, positions.data(), bytes) != SF_TRUE) {
            Fail("cannot set the channel map of");
        }
    }
}

WavWriter::~WavWriter() {
    // Still set only when Close was not called; the result is dropped, as a destructor must not
    // throw.
    if (mHandle != nullptr) sf_close(mHandle);
}

void WavWriter::Write(std::span<const std::vector<float>> moduleChannels, std::size_t frames) {
    const std::size_t channels = mLayout.moduleChannelAt.size();
    mInterleaved.resize(frames * channels);
    for (std::size_t fileChannel = 0; fileChannel < channels; ++fileChannel) {
        const std::vector<float>& source = moduleChannels[mLayout.moduleChannelAt[fileChannel]];
        for (std::size_t frame = 0; frame < frames; ++frame) {
            // In 5.1, file channel 2 takes module channel 4, and its sample for frame 10 lands at
            // 10 * 6 + 2 = 62.
            mInterleaved[frame * channels + fileChannel] = source[frame];
        }
    }
    const auto count = static_cast<sf_count_t>(frames);
    if (sf_writef_float(mHandle, mInterleaved.data(), count) != count) Fail("cannot write");
}

void WavWriter::Close() {
    SNDFILE* handle = mHandle;
    // Cleared first, so the destructor cannot close the handle again when the error below is
    // thrown.
    mHandle = nullptr;
    if (sf_close(handle) != 0) {
        throw HostError("cannot complete " + mFile.string() + ": " + sf_strerror(nullptr));
    }
}

void WavWriter::Fail(const char* what) const {
    throw HostError(std::string(what) + " " + mFile.string() + ": " + sf_strerror(mHandle));
}

}  // namespace barsandtone
