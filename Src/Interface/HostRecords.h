#pragma once

// The records that the host lays out and owns, one per selector. They are
// packed and little-endian: fields sit at the host's offsets even where that is
// not a multiple of their width. Read and write fields by value; never bind a
// reference or pointer to a member. Bytes that the module neither reads nor
// writes are the host's and named hostReservedN after their offset. Fields
// named fixedAtN receive a fixed value whose meaning belongs to the host.

#include <cstddef>
#include <cstdint>

#include "ToneSettings.h"

#pragma pack(push, 1)

// Selector 0 (DeclareFlags), in param1. The module sets four flags.
struct FlagsRecord {
    uint8_t hostReserved0[28];
    int32_t flagAt28;
    int32_t flagAt32;
    int32_t flagAt36;
    int32_t hostReserved40;  // left as the host filled it
    int32_t flagAt44;
};
static_assert(offsetof(FlagsRecord, flagAt28) == 28);
static_assert(offsetof(FlagsRecord, flagAt32) == 32);
static_assert(offsetof(FlagsRecord, flagAt36) == 36);
static_assert(offsetof(FlagsRecord, hostReserved40) == 40);
static_assert(offsetof(FlagsRecord, flagAt44) == 44);
static_assert(sizeof(FlagsRecord) == 48);

// Selector 14 (DescribeType), in param2; the index comes in param1.
struct TypeRecord {
    uint32_t typeCode;  // four-character code, first character in the top byte
    uint8_t hostReserved4[8];
    char text12[256];  // zero-terminated text
    char text268[32];  // zero-terminated text
    uint8_t block300[256];
};
static_assert(offsetof(TypeRecord, typeCode) == 0);
static_assert(offsetof(TypeRecord, text12) == 12);
static_assert(offsetof(TypeRecord, text268) == 268);
static_assert(offsetof(TypeRecord, block300) == 300);
static_assert(sizeof(TypeRecord) == 556);

// Selector 27 (DescribePixelFormat), in param2; the index comes in param1.
struct PixelFormatRecord {
    uint8_t hostReserved0[8];
    uint32_t pixelFormat;
};
static_assert(offsetof(PixelFormatRecord, pixelFormat) == 8);
static_assert(sizeof(PixelFormatRecord) == 12);

// Selector 37 (DescribeClip), in param2.
struct ClipInfoRecord {
    uint8_t fixedAt0;
    uint8_t fixedAt1;
    uint8_t hostReserved2[10];
    uint16_t fixedAt12;
    uint8_t hostReserved14[8];
    uint8_t fixedAt22;
    uint8_t hostReserved23[8];
    uint8_t fixedAt31;
    uint8_t fixedAt32;
    uint8_t hostReserved33[141];
    int32_t audioChannelCount;
    float audioSampleRate;  // read: the rate the host proposes; written: the clip's rate
    int32_t fixedAt182;
    int64_t audioDuration;  // samples
    uint8_t hostReserved194[4];
    ToneSettings* privateSettings;       // written: the copy handed to the host
    const ToneSettings* storedSettings;  // read: the record the host stores, or null
};
static_assert(offsetof(ClipInfoRecord, fixedAt0) == 0);
static_assert(offsetof(ClipInfoRecord, fixedAt1) == 1);
static_assert(offsetof(ClipInfoRecord, fixedAt12) == 12);
static_assert(offsetof(ClipInfoRecord, fixedAt22) == 22);
static_assert(offsetof(ClipInfoRecord, fixedAt31) == 31);
static_assert(offsetof(ClipInfoRecord, fixedAt32) == 32);
static_assert(offsetof(ClipInfoRecord, audioChannelCount) == 174);
static_assert(offsetof(ClipInfoRecord, audioSampleRate) == 178);
static_assert(offsetof(ClipInfoRecord, fixedAt182) == 182);
static_assert(offsetof(ClipInfoRecord, audioDuration) == 186);
static_assert(offsetof(ClipInfoRecord, privateSettings) == 198);
static_assert(offsetof(ClipInfoRecord, storedSettings) == 206);
static_assert(sizeof(ClipInfoRecord) == 214);

// Selector 38 (EditSettings), in param2.
struct SettingsRequest {
    ToneSettings* settingsBuffer;  // the host's storage for one record, or null to ask the size
    int32_t settingsSize;          // written when settingsBuffer is null
    uint8_t skipDialog;            // non-zero: fill in defaults without a dialog
    uint8_t hostReserved13[48];
    float hostSampleRate;  // read only with skipDialog
};
static_assert(offsetof(SettingsRequest, settingsBuffer) == 0);
static_assert(offsetof(SettingsRequest, settingsSize) == 8);
static_assert(offsetof(SettingsRequest, skipDialog) == 12);
static_assert(offsetof(SettingsRequest, hostSampleRate) == 61);
static_assert(sizeof(SettingsRequest) == 65);

// Selector 25 (RenderAudio), in param2.
struct AudioRequest {
    int64_t startSample;     // first sample of the span, at the clip's sample rate
    uint32_t sampleCount;    // samples to write per channel
    float** channelBuffers;  // one float buffer per channel
    const ToneSettings* privateSettings;
    const ToneSettings* storedSettings;  // decides when not null
};
static_assert(offsetof(AudioRequest, startSample) == 0);
static_assert(offsetof(AudioRequest, sampleCount) == 8);
static_assert(offsetof(AudioRequest, channelBuffers) == 12);
static_assert(offsetof(AudioRequest, privateSettings) == 20);
static_assert(offsetof(AudioRequest, storedSettings) == 28);
static_assert(sizeof(AudioRequest) == 36);

// Selector 49 (RenderPeaks), in param2.
struct PeakRequest {
    const ToneSettings* privateSettings;
    const ToneSettings* storedSettings;  // decides when not null
    int64_t startSample;                 // first point's position, in samples at the clip's rate
    float peakRate;                      // Hz
    int32_t peakCount;                   // points per channel
    float** upperBuffers;                // one float array per channel
    float** lowerBuffers;                // one float array per channel
};
static_assert(offsetof(PeakRequest, privateSettings) == 0);
static_assert(offsetof(PeakRequest, storedSettings) == 8);
static_assert(offsetof(PeakRequest, startSample) == 16);
static_assert(offsetof(PeakRequest, peakRate) == 24);
static_assert(offsetof(PeakRequest, peakCount) == 28);
static_assert(offsetof(PeakRequest, upperBuffers) == 32);
static_assert(offsetof(PeakRequest, lowerBuffers) == 40);
static_assert(sizeof(PeakRequest) == 48);

// Selector 5 (RenderFrame), in param2.
struct FrameRequest {
    uint8_t hostReserved0[4];
    int32_t frameWidth;   // pixels
    int32_t frameHeight;  // lines
    uint8_t hostReserved12[48];
    uint32_t pixelFormat;  // host pixel format code of the frame buffer
    uint8_t hostReserved64[180];
    void* frameHandle;  // the host's frame: a pointer to a pointer to its description
};
static_assert(offsetof(FrameRequest, frameWidth) == 4);
static_assert(offsetof(FrameRequest, frameHeight) == 8);
static_assert(offsetof(FrameRequest, pixelFormat) == 60);
static_assert(offsetof(FrameRequest, frameHandle) == 244);
static_assert(sizeof(FrameRequest) == 252);

#pragma pack(pop)

// The host pixel formats that the frame renderer draws.
inline constexpr uint32_t PixelFormatYCbCr8 = 0x78797576;    // bytes v u y x
inline constexpr uint32_t PixelFormatYCbCr32f = 0x37785556;  // bytes V U x 7
