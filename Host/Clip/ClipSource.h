#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "Base/ClipPictures.h"
#include "Base/Progress.h"
#include "Clip/Clip.h"
#include "HostKit/Importer.h"
#include "Opalith/FrameHost.h"

namespace barsandtone::clip {

// Has the module draw into `frame` (RenderFrame at the frame's own size and
// format) and returns its pixels. Raises HostError when the module refuses.
// [any thread: the module takes requests from several at once]
FramePixels DrawFrame(const hostkit::Importer& importer, const opalith::host::Frame& frame);

// The longest audio request the host makes. Within a request the module's
// tone drifts from the ideal sine by up to 1.75e-7 radians a cycle; at this
// length and half the sample rate that is 1.44e-3 of the amplitude at most.
inline constexpr uint32_t kLongestAudioRequest = 16384;

// Receives each block of audio: one buffer per module channel, `frames` samples.
using AudioBlockSink =
    std::function<void(std::span<const std::vector<float>> channels, std::size_t frames)>;

// The clip as a host plays it: frames, spans of audio and peaks, each asked
// of the module as a host asks for them. Every command that needs the clip's
// pictures or sound (render, leader, the media-framework adapters) gets them
// here. Raises HostError when the module refuses a request; what the module
// raises passes through. [one thread]
class ClipSource {
  public:
    ClipSource(const hostkit::Importer& importer, const Clip& clip);

    const Clip& TheClip() const { return mClip; }

    // The first pixel format that the module offers (DescribePixelFormat index 0).
    uint32_t OfferedPixelFormat() const;

    // Has the module draw a frame of this size and format (RenderFrame) into a
    // host frame of this source; the pixels stay valid until the next call.
    FramePixels Frame(int32_t width, int32_t height, uint32_t pixelFormat);

    // `count` samples of every channel from sample `start`, in module channel
    // order; valid until the next call. One request, or more where the span
    // is longer than the host asks for at once.
    std::span<const std::vector<float>> Audio(int64_t start, uint32_t count);

    // The first `totalSamples` samples, from sample 0, in requests of
    // `blockSize` samples (the last may be shorter), as a host does while
    // playing, each block handed on. Stops with Interrupted when the user
    // interrupts.
    void PlayAudio(int64_t totalSamples, uint32_t blockSize, const AudioBlockSink& sink,
                   const ProgressReport& progress = {});

    // `points` peak points per channel spread evenly over the first
    // `totalSamples` samples, as an editor asks for a waveform `points` pixels wide.
    PeakData Peaks(int64_t totalSamples, int32_t points) const;

  private:
    void Request(int64_t start, uint32_t count, std::span<float*> buffers) const;

    const hostkit::Importer& mImporter;
    const Clip& mClip;
    std::vector<std::vector<float>> mBuffers;  // one per module channel
    std::vector<float*> mBufferTable;
    std::optional<opalith::host::Frame> mFrame;
};

}  // namespace barsandtone::clip
