#pragma once

#include <cstddef>
#include <cstdint>

// The settings of one clip: everything that distinguishes one synthetic clip
// from another. The host stores the record with the clip and hands it back
// with every request; it is copied as one 32-byte block and never validated.
struct ToneSettings {
    int32_t version;           // record version; written, never examined
    float sampleRate;          // audio sample rate in Hz
    int32_t channelType;       // ChannelType derived from channelCount
    int32_t channelCount;      // number of audio channels
    int32_t mode;              // ToneMode
    float frequency;           // steady tone frequency in Hz
    float amplitude;           // steady tone peak amplitude, linear (full scale 1.0)
    int32_t identifierFormat;  // IdentifierFormat, used in identify mode
};
static_assert(sizeof(ToneSettings) == 32);
static_assert(offsetof(ToneSettings, version) == 0);
static_assert(offsetof(ToneSettings, sampleRate) == 4);
static_assert(offsetof(ToneSettings, channelType) == 8);
static_assert(offsetof(ToneSettings, channelCount) == 12);
static_assert(offsetof(ToneSettings, mode) == 16);
static_assert(offsetof(ToneSettings, frequency) == 20);
static_assert(offsetof(ToneSettings, amplitude) == 24);
static_assert(offsetof(ToneSettings, identifierFormat) == 28);

// Channel layout classes.
enum ChannelType : int32_t {
    kChannelTypeOther = 1,
    kChannelTypeStereo = 2,
    kChannelType51 = 3,
};

// What the audio track carries. Any mode other than 1 is a steady tone.
enum ToneMode : int32_t {
    kModeSteadyTone = 0,
    kModeIdentifyChannels = 1,
};

// The channel-identification sequences.
enum IdentifierFormat : int32_t {
    kEbuStereo1000 = 0,    // "EBU Stereo (1000 Hz)"
    kEbuStereo400 = 1,     // "EBU Stereo (400 Hz)"
    kEbuMultichannel = 2,  // "EBU Multichannel (5.1)"
    kBlits = 3,            // "BLITS (5.1)"
};

// The record built from nothing, wherever one is: 48000 Hz stereo, a steady
// 1000 Hz tone at 0.25 (about -12 dBFS), identification format 0.
inline constexpr ToneSettings kDefaultToneSettings{
    1, 48000.0f, kChannelTypeStereo, 2, kModeSteadyTone, 1000.0f, 0.25f, kEbuStereo1000};

// The channel layout class of a channel count: 2 is stereo, 6 is 5.1, any
// other count (1, 0, 8, negative ...) is another layout.
constexpr int32_t ChannelTypeForCount(int32_t channelCount) {
    switch (channelCount) {
        case 2: return kChannelTypeStereo;
        case 6: return kChannelType51;
        default: return kChannelTypeOther;
    }
}
