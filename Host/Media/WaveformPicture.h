#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Base/ClipPictures.h"
#include "Base/RgbImage.h"

namespace barsandtone::media {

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

}  // namespace barsandtone::media
