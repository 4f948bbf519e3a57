// The leader's format tables: rasters, aspects and what each container
// carries interlaced.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "Media/LeaderFormats.h"
#include "Media/LeaderWriter.h"

namespace {

using namespace barsandtone::media;

// Square pixels are the answer only when the sides match the aspect exactly: 1920 x 9 = 1080 x 16.
// 1920x1080 at 4:3 does not fit and gives no value. The 720-sample rasters have fixed ratios: with
// 12:11, 704 of the samples make 768 square pixels, which is 4:3 for 576 lines.
TEST(LeaderFormatsAspect, SdRastersTakeBt601PixelsAndOthersSquarePixelsWhenTheyFit) {
    struct Case {
        int32_t width, height;
        const char* aspect;
        std::optional<std::pair<int32_t, int32_t>> expected;
    };
    // BT.601's 720-sample rasters as FFmpeg's tables (libavcodec's
    // ff_h263_pixel_aspect and the DV profiles) and the usual players take them.
    const Case kCases[] = {
        {720, 486, "4:3", std::pair{10, 11}},  {720, 486, "16:9", std::pair{40, 33}},
        {720, 576, "4:3", std::pair{12, 11}},  {720, 576, "16:9", std::pair{16, 11}},
        {1920, 1080, "16:9", std::pair{1, 1}}, {1280, 720, "16:9", std::pair{1, 1}},
        {640, 480, "4:3", std::pair{1, 1}},    {1920, 1080, "4:3", std::nullopt},
        {720, 480, "4:3", std::nullopt},       {720, 576, "14:9", std::nullopt},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(SampleAspectFor(c.width, c.height, c.aspect), c.expected)
            << c.width << "x" << c.height << " at " << c.aspect;
    }
}

TEST(LeaderFormatsAspect, FiveHundredTwentyFiveLinesRunBottomFieldFirst) {
    // Fatal, because the pointers are dereferenced just below. A raster outside the table, such as
    // 720x480, gives null.
    ASSERT_NE(StandardDefinitionRasterOf(720, 486), nullptr);
    ASSERT_NE(StandardDefinitionRasterOf(720, 576), nullptr);
    EXPECT_TRUE(StandardDefinitionRasterOf(720, 486)->bottomFieldFirst);
    EXPECT_FALSE(StandardDefinitionRasterOf(720, 576)->bottomFieldFirst);
    EXPECT_EQ(StandardDefinitionRasterOf(720, 480), nullptr);
}

// Keeps two tables in step: a codec listed as interlaced for a container must also be among those
// the container carries, and its own format entry must not refuse interlacing. A new entry in
// interlacedCodecs is covered without a change here.
TEST(LeaderFormatsInterlace, ContainersCarryInterlacedOnlyCodecsTheyCarryThatCanBeInterlaced) {
    for (const ContainerFormat& container : ContainerFormats()) {
        for (const VideoCodec codec : container.interlacedCodecs) {
            EXPECT_TRUE(Carries(container, codec))
                << container.description << " " << FormatOf(codec).name;
            EXPECT_NE(FormatOf(codec).interlacing, Interlacing::kRefused)
                << container.description << " " << FormatOf(codec).name;
        }
    }
}

TEST(LeaderFormatsInterlace, WhatEachContainerCarriesInterlaced) {
    struct Case {
        Container container;
        VideoCodec codec;
        // True when WhyNotWritable is to return an empty string, its sign for streams that can be
        // written.
        bool carried;
    };
    // FFmpeg's muxers: QuickTime's 'fiel' and Matroska's FieldOrder take any
    // codec, MXF flags ProRes progressive whatever it holds; DNxHR's encoder
    // has no interlaced DNxHR.
    constexpr Case kCases[] = {
        {Container::kQuickTime, VideoCodec::kProResHq, true},
        {Container::kQuickTime, VideoCodec::kV210, true},
        {Container::kQuickTime, VideoCodec::kDnxhrHqx, false},
        {Container::kMxf, VideoCodec::kProResHq, false},
        {Container::kMxf, VideoCodec::kDnxhrHqx, false},
        {Container::kMatroska, VideoCodec::kFfv1, true},
        {Container::kMatroska, VideoCodec::kProResHq, true},
        {Container::kMxf, VideoCodec::kAvcIntra100, true},
        {Container::kMxf, VideoCodec::kXdcamHd422, true},
        // QuickTime: no field order for H.264.
        {Container::kQuickTime, VideoCodec::kAvcIntra100, false},
    };
    // Only the raster, container, codec and interlacing are set; the first check relies on the
    // default rate being one that interlaced streams may have.
    for (const Case& c : kCases) {
        LeaderStreams streams;
        streams.container = c.container;
        streams.codec = c.codec;
        streams.interlaced = true;
        streams.width = 1920;
        streams.height = 1080;
        EXPECT_EQ(WhyNotWritable(streams).empty(), c.carried)
            << FormatOf(c.container).description << " " << FormatOf(c.codec).name << ": "
            << WhyNotWritable(streams);
        // The same streams at 50 frames a second must be refused in every row, including those
        // accepted a moment ago: the rate alone is enough to rule interlacing out.
        streams.rateNumerator = 50;
        EXPECT_FALSE(WhyNotWritable(streams).empty());
    }
}

}  // namespace
