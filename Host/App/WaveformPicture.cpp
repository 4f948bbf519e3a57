/*
 * Fetches a clip's peaks from the module and paints them as stacked lanes. RenderClipPeaks sizes
 * the buffers, hands the module raw pointers into them and returns them filled. DrawWaveform
 * divides the height among the chosen channels and has DrawLane paint each strip, with LineOf
 * turning sample values into pixel lines. One peak point becomes one pixel column.
 */
#include "WaveformPicture.h"

#include <algorithm>
#include <cmath>

#include "ModuleStatus.h"

namespace barsandtone {
namespace {

constexpr Rgb8 kBackground{24, 26, 30};
constexpr Rgb8 kZeroLine{70, 74, 82};
constexpr Rgb8 kLaneEdge{50, 54, 60};
constexpr Rgb8 kWave{96, 208, 136};

// The lane's pixel line of a sample value: +1.0 at its top, -1.0 at its bottom.
int32_t LineOf(float value, int32_t laneTop, int32_t laneHeight) {
    const double clamped = std::clamp(static_cast<double>(value), -1.0, 1.0);
    const double line = laneTop + (1.0 - clamped) * 0.5 * (laneHeight - 1);
    return static_cast<int32_t>(std::lround(line));
}

void DrawLane(RgbImage& image, const std::vector<float>& upper, const std::vector<float>& lower,
              int32_t top, int32_t height) {
    const int32_t zero = LineOf(0.0f, top, height);
    for (int32_t x = 0; x < image.Width(); ++x) {
        image.At(x, zero) = kZeroLine;
        if (top > 0) image.At(x, top) = kLaneEdge;
    }
    // A second pass, so that the wave covers the zero line and the lane edge. Both ends are drawn,
    // so equal values still colour one pixel.
    for (int32_t x = 0; x < image.Width(); ++x) {
        const int32_t a = LineOf(upper[x], top, height);
        const int32_t b = LineOf(lower[x], top, height);
        for (int32_t y = std::min(a, b); y <= std::max(a, b); ++y) image.At(x, y) = kWave;
    }
}

}  // namespace

PeakData RenderClipPeaks(const hostkit::Importer& importer, const Clip& clip, int64_t totalSamples,
                         int32_t points) {
    const auto channels = static_cast<std::size_t>(clip.ChannelCount());
    const auto count = static_cast<std::size_t>(points);
    PeakData peaks{std::vector<std::vector<float>>(channels, std::vector<float>(count)),
                   std::vector<std::vector<float>>(channels, std::vector<float>(count))};
    // These pointers reach into peaks, whose vectors must not be resized before the module has
    // filled them.
    std::vector<float*> upper(channels);
    std::vector<float*> lower(channels);
    for (std::size_t c = 0; c < channels; ++c) {
        upper[c] = peaks.upper[c].data();
        lower[c] = peaks.lower[c].data();
    }
    PeakRequest request{};
    request.privateSettings = clip.PrivateCopy();
    request.storedSettings = clip.Stored();
    request.startSample = 0;
    // Peak points per second: 1000 points over 96000 samples at 48000 Hz give 500.
    request.peakRate = static_cast<float>(static_cast<double>(points) * clip.SampleRate() /
                                          static_cast<double>(totalSamples));
    request.peakCount = points;
    request.upperBuffers = upper.data();
    request.lowerBuffers = lower.data();
    RequireDone("RenderPeaks", importer.RenderPeaks(request));
    return peaks;
}

RgbImage DrawWaveform(const PeakData& peaks, const std::vector<int>& laneChannels, int32_t height) {
    const auto width = static_cast<int32_t>(peaks.upper.empty() ? 0 : peaks.upper.front().size());
    RgbImage image(width, height, kBackground);
    const auto lanes = static_cast<int32_t>(laneChannels.size());
    for (int32_t lane = 0; lane < lanes; ++lane) {
        // Neighbouring lanes share this formula, so rounding leaves no gap: three lanes in 100
        // lines start at 0, 33 and 66, and the last ends at 100.
        const int32_t top = lane * height / lanes;
        const int32_t bottom = (lane + 1) * height / lanes;
        const auto channel = static_cast<std::size_t>(laneChannels[lane]);
        if (bottom > top)
            DrawLane(image, peaks.upper[channel], peaks.lower[channel], top, bottom - top);
    }
    return image;
}

}  // namespace barsandtone
