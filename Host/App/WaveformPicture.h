#pragma once

#include <cstdint>
#include <span>
#include <string>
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

// One lane of the picture: the module channel it shows and its label.
struct WaveformLane {
    int moduleChannel;
    std::string name;  // "L", "LFE", "3"
};

// Draws the peaks as an editor shows them: one lane per channel, top to bottom
// in the order of `lanes`, full scale filling each lane, each point a vertical
// line from its lower to its upper value. The picture is as wide as there are
// points. Behind the peaks, drawn with cairo where there is room: each lane's
// name, its 0, -6 and -18 dBFS lines with their values, and a time ruler in
// seconds over `durationSeconds` along the bottom. The peaks are drawn last,
// so they cover the scale but nothing covers them.
RgbImage DrawWaveform(const PeakData& peaks, std::span<const WaveformLane> lanes,
                      double durationSeconds, int32_t height);

}  // namespace barsandtone
