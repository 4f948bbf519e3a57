#include "Leader/LeaderPlan.h"

#include <algorithm>

#include "Base/HostErrors.h"
#include "HostRecords.h"

namespace barsandtone::leader {
namespace {

struct Raster {
    int32_t width, height;
    RasterColour colour;
};
// clang-format off
constexpr Raster kStandardDefinition[] = {
    {720, 486, {media::ColourStandard::kBt601Lines525, media::YCbCrMatrix::kBt601, PixelFormatYCbCr8}},
    {720, 576, {media::ColourStandard::kBt601Lines625, media::YCbCrMatrix::kBt601, PixelFormatYCbCr8}},
};
// clang-format on
constexpr RasterColour kHighDefinition{media::ColourStandard::kBt709, media::YCbCrMatrix::kBt709,
                                       PixelFormatYCbCr32f};

}  // namespace

RasterColour ColourOfRaster(int32_t width, int32_t height) {
    for (const Raster& raster : kStandardDefinition) {
        if (raster.width == width && raster.height == height) return raster.colour;
    }
    return kHighDefinition;
}

int64_t LeaderPlan::TotalFrames() const {
    return sections.empty() ? 0 : sections.back().firstFrame + sections.back().frames;
}

LeaderPlan PlanLeader(const media::LeaderStreams& streams, const Timecode& start,
                      uint32_t pixelFormat, media::YCbCrMatrix matrix,
                      std::span<const SectionLength> lengths) {
    const VideoFrameRate& rate = start.Format().rate;
    LeaderPlan plan{streams, rate, start, pixelFormat, matrix, {}};
    int64_t frame = 0;
    for (const SectionLength& length : lengths) {
        const int64_t firstSample = SamplesBeforeFrame(frame, rate, streams.sampleRate);
        const int64_t endSample =
            SamplesBeforeFrame(frame + length.frames, rate, streams.sampleRate);
        plan.sections.push_back({length.kind, length.frames, frame, start + frame,
                                 start + (frame + std::max<int64_t>(length.frames, 1) - 1),
                                 firstSample, endSample - firstSample});
        frame += length.frames;
    }
    if (frame < 1) throw UsageError("the leader would be shorter than one frame");
    return plan;
}

}  // namespace barsandtone::leader
