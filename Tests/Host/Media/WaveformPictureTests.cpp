// The waveform picture: a lane a channel, in the order given.

#include <gtest/gtest.h>

#include <vector>

#include "Base/ClipPictures.h"
#include "Base/RgbImage.h"
#include "Media/WaveformPicture.h"

namespace {

using barsandtone::PeakData;
using barsandtone::Rgb8;
using barsandtone::RgbImage;
using barsandtone::media::DrawWaveform;
using barsandtone::media::WaveformLane;

// Two channels of four points: channel 0 silent, channel 1 at full scale.
TEST(WaveformPicture, LanesFollowTheGivenChannelOrder) {
    const PeakData peaks{{std::vector<float>(4, 0.0f), std::vector<float>(4, 1.0f)},
                         {std::vector<float>(4, 0.0f), std::vector<float>(4, -1.0f)}};
    const WaveformLane lanes[] = {{1, "R"}, {0, "L"}};
    const RgbImage picture = DrawWaveform(peaks, lanes, 1.0, 40);
    EXPECT_EQ(picture.Width(), 4);
    EXPECT_EQ(picture.Height(), 40);
    // The top lane (channel 1) is filled from its top to its bottom line; the
    // bottom lane (channel 0) shows the wave only on its zero line.
    const Rgb8 wave = picture.At(2, 10);
    EXPECT_EQ(picture.At(2, 1), wave);
    EXPECT_EQ(picture.At(2, 19), wave);
    EXPECT_NE(picture.At(2, 22), wave);
    EXPECT_NE(picture.At(2, 38), wave);
    EXPECT_EQ(picture.At(2, 30), wave);
}

}  // namespace
