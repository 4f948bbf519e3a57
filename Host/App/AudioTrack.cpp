/*
 * Pulls a clip's audio out of the module block by block and passes each block to a sink. One set
 * of channel buffers serves the whole run, so a sink must use or copy a block before it returns.
 */
#include "AudioTrack.h"

#include <algorithm>

#include "Interruption.h"
#include "ModuleStatus.h"
#include "ProgressLine.h"

namespace barsandtone {

void RequestAudio(const hostkit::Importer& importer, const Clip& clip, int64_t start,
                  uint32_t count, std::span<float*> buffers) {
    AudioRequest request{};
    request.startSample = start;
    request.sampleCount = count;
    request.channelBuffers = buffers.data();
    request.privateSettings = clip.PrivateCopy();
    request.storedSettings = clip.Stored();
    RequireDone("RenderAudio", importer.RenderAudio(request));
}

void RenderAudioTrack(const hostkit::Importer& importer, const Clip& clip, int64_t totalSamples,
                      uint32_t blockSize, const AudioBlockSink& sink) {
    const auto channels = static_cast<std::size_t>(clip.ChannelCount());
    std::vector<std::vector<float>> buffers(channels, std::vector<float>(blockSize));
    // These pointers stay valid because the buffers are never resized after this.
    std::vector<float*> bufferTable(channels);
    for (std::size_t c = 0; c < channels; ++c) bufferTable[c] = buffers[c].data();

    ProgressLine progress("Rendering audio");
    for (int64_t start = 0; start < totalSamples; start += blockSize) {
        // With 40000 samples and blocks of 16384, the requests start at 0, 16384 and 32768, and
        // the last asks for 7232. The buffers keep their full size, so samples past count are left
        // over from earlier blocks.
        const auto count =
            static_cast<uint32_t>(std::min<int64_t>(blockSize, totalSamples - start));
        StopIfInterrupted();
        RequestAudio(importer, clip, start, count, bufferTable);
        sink(buffers, count);
        progress.Update(static_cast<double>(start + count) / static_cast<double>(totalSamples));
    }
}

}  // namespace barsandtone
