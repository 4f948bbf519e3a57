/*
 * Turns requests for frames, audio and peaks into importer calls and checks each answer. Frame and
 * Audio write into memory that the source keeps, so a call overwrites what the same method
 * returned before, while Peaks returns vectors of its own. PlayAudio is built on Audio, and Audio
 * on Request, which attaches both of the clip's settings records. The importer and the clip are
 * held by reference and must outlive the source.
 */
#include "Clip/ClipSource.h"

#include <algorithm>

#include "Base/Interruption.h"
#include "Clip/ModuleStatus.h"

namespace barsandtone::clip {

ClipSource::ClipSource(const hostkit::Importer& importer, const Clip& clip)
    : mImporter(importer),
      mClip(clip),
      mBuffers(static_cast<std::size_t>(clip.ChannelCount())),
      mBufferTable(mBuffers.size()) {}

uint32_t ClipSource::OfferedPixelFormat() const {
    PixelFormatRecord record{};
    RequireDone("DescribePixelFormat", mImporter.DescribePixelFormat(0, record));
    return record.pixelFormat;
}

// The returned pointer looks into the frame's own memory, so the pixels last no longer than the
// frame does.
FramePixels DrawFrame(const hostkit::Importer& importer, const opalith::host::Frame& frame) {
    const PPixDescription& description = frame.Description();
    RequireDone("RenderFrame", importer.RenderFrame(frame.Handle(), description.width,
                                                    description.height, description.pixelFormat));
    return {reinterpret_cast<const std::byte*>(frame.MemoryLine(0)),
            description.rowBytes,
            description.width,
            description.height,
            description.pixelFormat,
            frame.LineBytes()};
}

FramePixels ClipSource::Frame(int32_t width, int32_t height, uint32_t pixelFormat) {
    const bool sameFrame = mFrame && mFrame->Description().width == width &&
                           mFrame->Description().height == height &&
                           mFrame->Description().pixelFormat == pixelFormat;
    // A new frame is made only when the size or format changes; a run of equal requests draws into
    // the same one.
    if (!sameFrame) mFrame.emplace(width, height, pixelFormat);
    return DrawFrame(mImporter, *mFrame);
}

std::span<const std::vector<float>> ClipSource::Audio(int64_t start, uint32_t count) {
    // Resized before any pointer is taken, because growing a vector can move its samples.
    for (std::vector<float>& buffer : mBuffers) buffer.resize(count);
    for (uint32_t done = 0; done < count;) {
        // A span of 40000 samples goes out as requests of 16384, 16384 and 7232, and the channel
        // pointers move on by `done` each time.
        const uint32_t part = std::min(count - done, kLongestAudioRequest);
        for (std::size_t c = 0; c < mBuffers.size(); ++c)
            mBufferTable[c] = mBuffers[c].data() + done;
        Request(start + done, part, mBufferTable);
        done += part;
    }
    return mBuffers;
}

void ClipSource::PlayAudio(int64_t totalSamples, uint32_t blockSize, const AudioBlockSink& sink,
                           const ProgressReport& progress) {
    // `blockSize` must be above 0, or `start` would never advance.
    for (int64_t start = 0; start < totalSamples; start += blockSize) {
        // The minimum is taken in 64 bits, as the samples left may not fit in 32; only the result,
        // at most one block, is narrowed.
        const auto count =
            static_cast<uint32_t>(std::min<int64_t>(blockSize, totalSamples - start));
        // Checked between blocks, so an interruption leaves the sink with complete blocks.
        StopIfInterrupted();
        sink(Audio(start, count), count);
        if (progress) progress(start + count, totalSamples);
    }
}

PeakData ClipSource::Peaks(int64_t totalSamples, int32_t points) const {
    const auto channels = static_cast<std::size_t>(mClip.ChannelCount());
    const auto count = static_cast<std::size_t>(points);
    PeakData peaks{std::vector<std::vector<float>>(channels, std::vector<float>(count)),
                   std::vector<std::vector<float>>(channels, std::vector<float>(count))};
    std::vector<float*> upper(channels);
    std::vector<float*> lower(channels);
    for (std::size_t c = 0; c < channels; ++c) {
        upper[c] = peaks.upper[c].data();
        lower[c] = peaks.lower[c].data();
    }
    PeakRequest request{};
    request.privateSettings = mClip.PrivateCopy();
    request.storedSettings = mClip.Stored();
    request.startSample = 0;
    // Peak points per second: 1000 points over 480000 samples at 48000 Hz make 100. `totalSamples`
    // must not be 0, as it is the divisor, and the sum is done in double to round only once, at
    // the end.
    request.peakRate = static_cast<float>(static_cast<double>(points) * mClip.SampleRate() /
                                          static_cast<double>(totalSamples));
    request.peakCount = points;
    request.upperBuffers = upper.data();
    request.lowerBuffers = lower.data();
    RequireDone("RenderPeaks", mImporter.RenderPeaks(request));
    return peaks;
}

void ClipSource::Request(int64_t start, uint32_t count, std::span<float*> buffers) const {
    AudioRequest request{};
    request.startSample = start;
    request.sampleCount = count;
    request.channelBuffers = buffers.data();
    request.privateSettings = mClip.PrivateCopy();
    request.storedSettings = mClip.Stored();
    RequireDone("RenderAudio", mImporter.RenderAudio(request));
}

}  // namespace barsandtone::clip
