#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "Clip.h"
#include "HostKit/Importer.h"

namespace barsandtone {

// The longest audio request the host makes. Within a request the module's
// tone drifts from the ideal sine by up to 1.75e-7 radians a cycle; at this
// length and half the sample rate that is 1.44e-3 of the amplitude at most.
inline constexpr uint32_t kLongestAudioRequest = 16384;

// Receives each block of audio: one buffer per module channel, `frames` samples.
using AudioBlockSink =
    std::function<void(std::span<const std::vector<float>> channels, std::size_t frames)>;

// Requests `totalSamples` samples of the clip's audio from the module, from
// sample 0, in requests of `blockSize` samples (the last may be shorter), as a
// host does while playing, and hands each block on. Raises HostError when the
// module refuses a request or the user interrupts.
void RenderAudioTrack(const hostkit::Importer& importer, const Clip& clip, int64_t totalSamples,
                      uint32_t blockSize, const AudioBlockSink& sink);

}  // namespace barsandtone
