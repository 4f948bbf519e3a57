/*
 * Builds settings records and request structures, then hands them to the module returned by
 * TheModule. SteadySettings is the base that IdentifySettings modifies, and the render helpers
 * return the module's status unchanged for the test to check. Requests hold plain pointers to
 * settings and buffers, so those must stay alive until the render call returns.
 */
#pragma once

// Audio and peak requests sent to the built module as a host sends them, into
// per-channel buffers surrounded by guard values.

#include <gtest/gtest.h>

#include <cstdint>

#include "ChannelBuffers.h"
#include "HostRecords.h"
#include "ReferenceTone.h"
#include "TheModule.h"
#include "ToneSettings.h"

namespace audiotest {

using testsupport::Bits;
using testsupport::ChannelBuffers;
using testsupport::ExpectChannelIs;
using testsupport::ReferenceTone;
inline constexpr float kGuard = testsupport::kGuardSample;
inline constexpr float kClipRate = 48000.0f;

// The channel type is derived from the count, so the two stay consistent; fields not set here keep
// their defaults.
inline ToneSettings SteadySettings(int32_t channels, float frequency = 1000.0f,
                                   float amplitude = 0.25f, float sampleRate = kClipRate) {
    ToneSettings settings = kDefaultToneSettings;
    settings.sampleRate = sampleRate;
    settings.channelCount = channels;
    settings.channelType = ChannelTypeForCount(channels);
    settings.mode = kModeSteadyTone;
    settings.frequency = frequency;
    settings.amplitude = amplitude;
    return settings;
}

inline ToneSettings IdentifySettings(int32_t format, int32_t channels,
                                     float sampleRate = kClipRate) {
    // The record still holds 1000 Hz at 0.25, while the sequences are expected at levels of 0.125
    // and 0.0625, so a sequence that used the stored level would be noticed.
    ToneSettings settings = SteadySettings(channels, 1000.0f, 0.25f, sampleRate);
    settings.mode = kModeIdentifyChannels;
    settings.identifierFormat = format;
    return settings;
}

// Takes the count apart from the buffers, so a test can ask for 0 samples with real buffers behind
// the pointers.
inline int32_t RenderAudio(const ToneSettings& settings, int64_t startSample, uint32_t count,
                           float** buffers) {
    AudioRequest request{};
    request.startSample = startSample;
    request.sampleCount = count;
    request.channelBuffers = buffers;
    request.storedSettings = &settings;
    return testsupport::TheModule().RenderAudio(request);
}

inline int32_t RenderAudio(const ToneSettings& settings, int64_t startSample, ChannelBuffers& out) {
    return RenderAudio(settings, startSample, static_cast<uint32_t>(out.Samples()), out.Pointers());
}

// A peak request for `count` points per channel; the stored record decides
// when both are given.
inline PeakRequest MakePeakRequest(const ToneSettings* stored, const ToneSettings* privateCopy,
                                   int64_t startSample, float peakRate, int32_t count,
                                   ChannelBuffers& upper, ChannelBuffers& lower) {
    PeakRequest request{};
    request.storedSettings = stored;
    request.privateSettings = privateCopy;
    request.startSample = startSample;
    request.peakRate = peakRate;
    request.peakCount = count;
    request.upperBuffers = upper.Pointers();
    request.lowerBuffers = lower.Pointers();
    return request;
}

// Takes a copy, so a caller's request keeps its values whatever happens to the one passed on.
inline int32_t RenderPeaks(PeakRequest request) {
    return testsupport::TheModule().RenderPeaks(request);
}

// The point count comes from the upper buffers alone; the lower ones must be at least as long.
inline int32_t RenderPeaks(const ToneSettings& settings, int64_t startSample, float peakRate,
                           ChannelBuffers& upper, ChannelBuffers& lower) {
    return RenderPeaks(MakePeakRequest(&settings, nullptr, startSample, peakRate,
                                       static_cast<int32_t>(upper.Samples()), upper, lower));
}

}  // namespace audiotest
