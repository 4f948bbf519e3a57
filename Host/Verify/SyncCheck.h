#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "Verify/Fault.h"
#include "Verify/LookedAtFrames.h"

namespace barsandtone::verify {

// A sync frame (a one-frame flash with a one-frame tone burst) and how far
// its sound is from its picture.
struct SyncReport {
    int64_t flashFrame = 0;
    int64_t flashSample = 0;  // the flash frame's first sample at the audio rate
    int64_t burstSample = 0;  // the burst's first sample
    double sampleRate = 0.0;
    double offsetMs = 0.0;      // positive when the sound is late
    double offsetFrames = 0.0;  // the same in frames
    double toleranceMs = 0.0;
    std::vector<Fault> faults;  // sync: beyond the tolerance
};

// Looks for a one-frame flash in the pictures around each of the sound's
// tone bursts (a dozen frames either way); the first burst with its flash is
// the sync frame. Empty when there is none: never a guess. `toleranceMs`
// empty: half a frame.
std::optional<SyncReport> CheckSync(std::span<const int64_t> bursts, double sampleRate,
                                    LookedAtFrames& frames, std::optional<double> toleranceMs);

}  // namespace barsandtone::verify
