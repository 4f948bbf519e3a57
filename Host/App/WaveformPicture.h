#pragma once

#include <cstdint>
#include <vector>

#include "Clip.h"
#include "HostKit/Importer.h"
#include "RgbImage.h"

namespace barsandtone {

// The clip's waveform peaks: per channel, an upper and a lower value per point.
struct PeakData {
    std::vector<std::vector<float>> upper;
    std::vector<std::vector<float>> lower;
};

// Asks the module for `points` peak points per channel spread evenly over the
// first `totalSamples` samples of the clip, as an editor does for a waveform
// `points` pixels wide. Raises HostError when the module refuses.
PeakData RenderClipPeaks(const hostkit::Importer& importer, const Clip& clip, int64_t totalSamples,
                         int32_t points);

// Draws the peaks as an editor shows them: one lane per channel, top to bottom
// in the order of laneChannels (module channel numbers), full scale filling
// each lane, each point a vertical line from its lower to its upper value. The
// picture is as wide as there are points.
RgbImage DrawWaveform(const PeakData& peaks, const std::vector<int>& laneChannels, int32_t height);

}  // namespace barsandtone
