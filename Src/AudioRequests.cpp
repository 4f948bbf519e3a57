#include <algorithm>
#include <array>
#include <cmath>

#include "BlitsIdent.h"
#include "EbuMultichannelIdent.h"
#include "EbuStereoIdent.h"
#include "Handlers.h"
#include "ImportSelector.h"
#include "Primitives/VectorOps.h"
#include "SteadyTone.h"

namespace {

using IdentGenerator = void (*)(FrameRate rate, TickTime start, float* const* buffers,
                                int32_t channelCount, int64_t count, ToneFill fill);

// The identification generators by identifier format, with how many leading
// channels each writes.
struct IdentGeneratorRow {
    IdentGenerator render;
    int32_t channels;
};
// clang-format off
constexpr std::array<IdentGeneratorRow, 4> kIdentGenerators{{
    {RenderEbuStereo1000Ident,   2},  // kEbuStereo1000   "EBU Stereo (1000 Hz)"
    {RenderEbuStereo400Ident,    2},  // kEbuStereo400    "EBU Stereo (400 Hz)"
    {RenderEbuMultichannelIdent, 6},  // kEbuMultichannel "EBU Multichannel (5.1)"
    {RenderBlitsIdent,           6},  // kBlits           "BLITS (5.1)"
}};
// clang-format on

// Null for a format that names no sequence: nothing is rendered.
const IdentGeneratorRow* IdentGeneratorFor(int32_t identifierFormat) {
    if (identifierFormat < 0 || identifierFormat >= static_cast<int32_t>(kIdentGenerators.size()))
        return nullptr;
    return &kIdentGenerators[static_cast<std::size_t>(identifierFormat)];
}

// The record the host stores decides over the module's private copy.
const ToneSettings* ChosenSettings(const ToneSettings* stored, const ToneSettings* privateCopy) {
    return stored != nullptr ? stored : privateCopy;
}

bool IdentifiesChannels(const ToneSettings& settings) {
    return settings.mode == kModeIdentifyChannels;
}

// A sample rate without a tick period places no sample in time, and a steady
// tone of a non-finite frequency or amplitude has no sine; the sequences bring
// their own tones.
bool CanGiveSignal(const ToneSettings& settings) {
    if (!IsSignalRate(FrameRateFromHz(settings.sampleRate))) return false;
    return IdentifiesChannels(settings) ||
           (std::isfinite(settings.frequency) && std::isfinite(settings.amplitude));
}

// The leading channels that the settings' generator writes.
int32_t ChannelsWritten(const ToneSettings& settings) {
    if (!IdentifiesChannels(settings)) return settings.channelCount;
    const IdentGeneratorRow* generator = IdentGeneratorFor(settings.identifierFormat);
    return generator != nullptr ? std::min(generator->channels, settings.channelCount) : 0;
}

TickTime StartTime(int64_t startSample, const ToneSettings& settings) {
    return startSample * FrameRateFromHz(settings.sampleRate);
}

void RenderIdentification(const ToneSettings& settings, FrameRate rate, TickTime start,
                          float* const* buffers, int64_t count, ToneFill fill) {
    if (const IdentGeneratorRow* generator = IdentGeneratorFor(settings.identifierFormat))
        generator->render(rate, start, buffers, settings.channelCount, count, fill);
}

// A peak rate that places no points (NaN, infinite, negative, or beyond one
// tick) counts as 0 Hz.
FrameRate PeakFrameRate(float peakRate) {
    const FrameRate rate = FrameRateFromHz(peakRate);
    return IsSignalRate(rate) ? rate : kelmediatypes::kFrameRate_None;
}

// lower[i] = upper[i] * factor on every channel; a factor of 1.0 is the copy.
void DeriveLowerValues(float* const* upper, float* const* lower, int32_t channelCount,
                       int32_t count, float factor) {
    for (int32_t channel = 0; channel < channelCount; ++channel)
        VectorScale(upper[channel], factor, lower[channel], count);
}

}  // namespace

// Writes the channel buffers; the status tells only whether settings came.
int32_t HandleAudioRequest(AudioRequest& request) {
    const ToneSettings* chosen = ChosenSettings(request.storedSettings, request.privateSettings);
    if (chosen == nullptr) return status::kNoSettings;
    const ToneSettings settings = *chosen;
    float** const buffers = request.channelBuffers;
    const int64_t count = request.sampleCount;
    if (!CanGiveSignal(settings)) {
        SilenceChannels(LeadingChannels(ChannelsWritten(settings)), buffers, 0, count);
        return status::kDone;
    }
    const FrameRate clipRate = FrameRateFromHz(settings.sampleRate);
    const TickTime start = StartTime(request.startSample, settings);
    if (IdentifiesChannels(settings)) {
        RenderIdentification(settings, clipRate, start, buffers, count, ToneFill::kSine);
    } else {
        RenderSteadyTone(clipRate, start, settings.frequency, settings.amplitude, buffers,
                         settings.channelCount, count, ToneFill::kSine);
    }
    return status::kDone;
}

// Writes the upper values through the generators, then the lower values from
// the upper ones.
int32_t HandlePeakRequest(PeakRequest& request) {
    const ToneSettings* chosen = ChosenSettings(request.storedSettings, request.privateSettings);
    if (chosen == nullptr) return status::kNoSettings;
    const ToneSettings settings = *chosen;
    float** const upper = request.upperBuffers;
    float** const lower = request.lowerBuffers;
    const int32_t count = request.peakCount;
    if (count <= 0) return status::kDone;
    if (!CanGiveSignal(settings)) {
        SilenceChannels(LeadingChannels(ChannelsWritten(settings)), upper, 0, count);
        if (IdentifiesChannels(settings)) {
            DeriveLowerValues(upper, lower, settings.channelCount, count, -1.0f);
        } else {
            SilenceChannels(LeadingChannels(settings.channelCount), lower, 0, count);
        }
        return status::kDone;
    }
    const TickTime start = StartTime(request.startSample, settings);
    const FrameRate peakRate = PeakFrameRate(request.peakRate);
    if (IdentifiesChannels(settings)) {
        // The lower values mirror every channel's upper values, also those
        // that the sequence does not write.
        RenderIdentification(settings, peakRate, start, upper, count, ToneFill::kLevel);
        DeriveLowerValues(upper, lower, settings.channelCount, count, -1.0f);
        return status::kDone;
    }
    // A tone at or above the point rate cannot be followed point by point: its
    // envelope is the amplitude.
    const bool envelope = static_cast<double>(settings.frequency) >= HzFromFrameRate(peakRate);
    RenderSteadyTone(peakRate, start, settings.frequency, settings.amplitude, upper,
                     settings.channelCount, count, envelope ? ToneFill::kLevel : ToneFill::kSine);
    DeriveLowerValues(upper, lower, settings.channelCount, count, envelope ? -1.0f : 1.0f);
    return status::kDone;
}
