// The leader's format tables: what each container carries interlaced.

#include <gtest/gtest.h>

#include <string>

#include "Media/LeaderFormats.h"
#include "Media/LeaderWriter.h"

namespace {

using namespace barsandtone::media;

// The two tables must agree: a codec in a container's interlacedCodecs has to be one that
// container carries at all, and one whose own interlacing is not kRefused. A container with an
// empty list passes with nothing checked.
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
        // True where WhyNotWritable must return an empty text, false where it must give a reason.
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
    // The streams are built anew for each case, so the rate changed at the end of one does not
    // reach the next.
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
        // Only the numerator changes here, so a case that was writable above, such as QuickTime
        // with V210, must now be refused on its rate alone. For the cases with carried false this
        // adds little, as they already had a reason.
        streams.rateNumerator = 50;
        EXPECT_FALSE(WhyNotWritable(streams).empty());
    }
}

}  // namespace
