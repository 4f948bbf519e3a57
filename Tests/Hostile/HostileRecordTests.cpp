// Records a host may legitimately hand over, however odd their values, sent
// through the built module with every record and buffer bordered by
// inaccessible pages: each gets its defined status and, where the output is
// defined, exactly that output, and nothing outside the buffers is written.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "ChannelBuffers.h"
#include "GuardedMemory.h"
#include "Opalith/PPix.h"
#include "RecordBytes.h"
#include "ReferenceTone.h"
#include "TheModule.h"

namespace {

using testsupport::Bits;
using testsupport::Edge;
using testsupport::GuardedArray;
using testsupport::GuardedRecord;
using testsupport::TheModule;

// Special floats reach the module through the settings' rate, frequency and amplitude and through
// the peak rate and host sample rate. NaN compares unequal to itself, so the checks on float
// output look at bits or use isfinite instead of plain equality.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// The ends of the int64 range serve as start positions. Multiplying either by the ticks of one
// sample overflows int64, so the rows that use them expect kBounded, which needs no reference
// sine.
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();
// As a width, height or count this value has no positive counterpart in int32, so the helpers
// below test for a positive value before they cast or multiply.
constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();
// The common rates divide this evenly: 48000 Hz gives 5292000 ticks a sample, 44100 Hz gives
// 5760000 and 192000 Hz gives 1323000. Positions can therefore move between the clip rate and the
// peak rate in integers.
constexpr int64_t kTicksPerSecond = 254016000000;

// Four of these bytes read as a float of about -2.87e-16. HostBytes compares with the same pattern
// spelled out as 0xA5A5A5A5, so the two must change together.
constexpr uint8_t kHostFill = 0xA5;  // a finite float that no request produces

// The arguments are not in record order: version comes last here but first in the record. The
// third field stays 2 and the last field 0 whatever the channel count, so a row that needs other
// values there writes its record out in full.
constexpr ToneSettings Tone(float rate, float frequency, float amplitude, int32_t channels = 2,
                            int32_t mode = 0, int32_t version = 1) {
    return {version, rate, 2, channels, mode, frequency, amplitude, 0};
}
// Settings with mode 1, where `format` picks the sequence: the rows use 0 and 1 for the two stereo
// ones, 2 for multichannel and 3 for BLITS. Frequency and amplitude are fixed, and the bounded
// rows built from this expect at most 0.125, half the 0.25 stored here.
constexpr ToneSettings Ident(int32_t format, int32_t channels, float rate = 48000.0f) {
    return {1, rate, 2, channels, 1, 1000.0f, 0.25f, format};
}
// One cycle lasts 48 samples at these values, so the usual 480 samples hold ten whole cycles.
constexpr ToneSettings kStereo = Tone(48000.0f, 1000.0f, 0.25f);

// Picks RenderAudio or RenderPeaks in RunCase. Audio fills one set of channel buffers, peaks fill
// an upper and a lower set, and the lower set is judged separately by ExpectLowerValues.
enum class Request { kAudio, kPeaks };

// Which settings pointers the request carries; with kBoth the private copy
// holds a different record, which must not decide.
enum class Carried { kNone, kStored, kPrivate, kBoth };

// What the module writes on the leading `written` channels; every other
// channel keeps the host's bytes.
enum class Output {
    // ExpectWritten has no branch for this value. Rows that use it give `written` as 0, which
    // sends each channel to the check for host bytes; a larger number would leave the leading
    // channels unchecked.
    kUntouched,  // nothing: no byte of any buffer changes
    kZero,       // 0.0
    kTone,       // exactly the steady sine that the settings define, on every channel alike
    // Used where SteadySine could not compute a reference, because the start position or the cycle
    // count does not fit in int64.
    kBounded,    // finite values no larger than `level`: positions the tone time base cannot place
    kConstant,   // `level` in every upper value
    // The reference comes from the module itself, so this shows that the channel count does not
    // alter the samples, not that the samples have particular values.
    kSequence,   // the same samples as the same request of a six-channel clip
};

// One row of the table: what the host hands over, then what must come back. RunCase reads the
// first part, ExpectWritten and ExpectLowerValues the second.
struct HostileCase {
    const char* name;
    Request request;
    Carried carried;
    ToneSettings settings;
    // Counted in samples of the clip, for peaks too; SteadySine converts it to a point index at
    // the peak rate.
    int64_t startSample;
    // Signed because a peak request carries a signed count. RunCase casts it to uint32_t for
    // audio, where -1 would become 4294967295, so negative counts belong in peak rows.
    int32_t count;  // samples, or points per channel
    // Not read for audio rows, which leave it 0.
    float peakRate;
    int32_t status;
    Output output;
    // May be smaller than the channel count of the settings: a stereo sequence on 5 channels has 2
    // here, and channels 2 to 4 must then keep the host's bytes.
    int32_t written;
    // Read for kBounded as a limit on the magnitude and for kConstant as the exact value with its
    // sign, so a negative amplitude gives a negative level.
    float level;
};

// The private record of kBoth rows. It differs from kStereo in rate, frequency, amplitude and
// channel count, so a module that followed it would give other samples and would leave the second
// channel unwritten.
constexpr ToneSettings kOtherClip = Tone(44100.0f, 50.0f, 1.0f, 1);

// clang-format off
using enum Request;
using enum Carried;
using enum Output;
using status::kDone;
using status::kNoSettings;
// For steady peaks the expected output turns on frequency against peak rate: 1000 Hz at 100 points
// a second expects the constant amplitude, 50 Hz at 100 points expects the sampled sine. The
// stereo window from 144000 - 4800 covers samples 139200 to 148799, both sides of three seconds at
// 48 kHz. A new kTone row needs rates and a start that SteadySine can convert within int64;
// otherwise it has to expect kBounded or kZero.
constexpr HostileCase kCases[] = {
    // name                           request carried   settings                           start             count      peakRate status       output      written level
    {"NoSettings",                    kAudio, kNone,    kStereo,                           0,                480,       0,       kNoSettings, kUntouched, 0,      0},
    {"NoSettingsPeaks",               kPeaks, kNone,    kStereo,                           0,                48,        100,     kNoSettings, kUntouched, 0,      0},
    {"PrivateCopyAlone",              kAudio, kPrivate, kStereo,                           0,                480,       0,       kDone,       kTone,      2,      0},
    {"StoredDecidesOverPrivate",      kAudio, kBoth,    kStereo,                           0,                480,       0,       kDone,       kTone,      2,      0},
    {"StoredDecidesOverPrivatePeaks", kPeaks, kBoth,    kStereo,                           0,                64,        100,     kDone,       kConstant,  2,      0.25f},
    {"Version0",                      kAudio, kStored,  Tone(48000, 1000, 0.25f, 2, 0, 0), 0,                480,       0,       kDone,       kTone,      2,      0},
    {"Version7",                      kAudio, kStored,  Tone(48000, 1000, 0.25f, 2, 0, 7), 0,                480,       0,       kDone,       kTone,      2,      0},
    {"Mode2IsSteady",                 kAudio, kStored,  Tone(48000, 1000, 0.25f, 2, 2),    0,                480,       0,       kDone,       kTone,      2,      0},
    {"ModeMinus1IsSteady",            kAudio, kStored,  Tone(48000, 1000, 0.25f, 2, -1),   0,                480,       0,       kDone,       kTone,      2,      0},
    {"Mode1Format0",                  kAudio, kStored,  Ident(0, 2),                       0,                480,       0,       kDone,       kBounded,   2,      0.125f},
    {"FormatMinus1RendersNothing",    kAudio, kStored,  Ident(-1, 2),                      0,                480,       0,       kDone,       kUntouched, 0,      0},
    {"Format4RendersNothing",         kAudio, kStored,  Ident(4, 6),                       0,                480,       0,       kDone,       kUntouched, 0,      0},
    {"Format100RendersNothing",       kAudio, kStored,  Ident(100, 2),                     0,                480,       0,       kDone,       kUntouched, 0,      0},
    // Unknown formats write no upper value; the lower values still mirror the upper ones.
    {"Format4PeaksMirrorsHostBytes",  kPeaks, kStored,  Ident(4, 2),                       0,                48,        100,     kDone,       kUntouched, 0,      0},
    // Steady tones write every channel the settings name.
    {"SteadyMinus1Channels",          kAudio, kStored,  Tone(48000, 1000, 0.25f, -1),      0,                480,       0,       kDone,       kUntouched, 0,      0},
    {"Steady0Channels",               kAudio, kStored,  Tone(48000, 1000, 0.25f, 0),       0,                480,       0,       kDone,       kUntouched, 0,      0},
    {"Steady1Channel",                kAudio, kStored,  Tone(48000, 1000, 0.25f, 1),       0,                480,       0,       kDone,       kTone,      1,      0},
    {"Steady5Channels",               kAudio, kStored,  Tone(48000, 1000, 0.25f, 5),       0,                480,       0,       kDone,       kTone,      5,      0},
    {"Steady6Channels",               kAudio, kStored,  Tone(48000, 1000, 0.25f, 6),       0,                480,       0,       kDone,       kTone,      6,      0},
    {"Steady8Channels",               kAudio, kStored,  Tone(48000, 1000, 0.25f, 8),       0,                480,       0,       kDone,       kTone,      8,      0},
    {"Steady64Channels",              kAudio, kStored,  Tone(48000, 1000, 0.25f, 64),      0,                480,       0,       kDone,       kTone,      64,     0},
    // The sequences write their own channels, never one the settings do not name.
    {"Stereo1000Minus1Channels",      kAudio, kStored,  Ident(0, -1),                      0,                480,       0,       kDone,       kUntouched, 0,      0},
    {"Stereo1000On0Channels",         kAudio, kStored,  Ident(0, 0),                       0,                480,       0,       kDone,       kUntouched, 0,      0},
    {"Stereo1000On1Channel",          kAudio, kStored,  Ident(0, 1),                       144000 - 4800,    9600,      0,       kDone,       kSequence,  1,      0},
    {"Stereo400On5Channels",          kAudio, kStored,  Ident(1, 5),                       144000 - 4800,    9600,      0,       kDone,       kSequence,  2,      0},
    {"Stereo1000On64Channels",        kAudio, kStored,  Ident(0, 64),                      0,                480,       0,       kDone,       kSequence,  2,      0},
    {"MultichannelOn1Channel",        kAudio, kStored,  Ident(2, 1),                       160000,           16000,     0,       kDone,       kSequence,  1,      0},
    {"MultichannelOn2Channels",       kAudio, kStored,  Ident(2, 2),                       160000,           16000,     0,       kDone,       kSequence,  2,      0},
    {"MultichannelOn5Channels",       kAudio, kStored,  Ident(2, 5),                       200000,           30000,     0,       kDone,       kSequence,  5,      0},
    {"MultichannelOn8Channels",       kAudio, kStored,  Ident(2, 8),                       200000,           30000,     0,       kDone,       kSequence,  6,      0},
    {"MultichannelOnMinus1Channels",  kAudio, kStored,  Ident(2, -1),                      0,                480,       0,       kDone,       kUntouched, 0,      0},
    {"BlitsOn1Channel",               kAudio, kStored,  Ident(3, 1),                       110000,           10000,     0,       kDone,       kSequence,  1,      0},
    {"BlitsOn2Channels",              kAudio, kStored,  Ident(3, 2),                       110000,           10000,     0,       kDone,       kSequence,  2,      0},
    {"BlitsOn5Channels",              kAudio, kStored,  Ident(3, 5),                       110000,           10000,     0,       kDone,       kSequence,  5,      0},
    {"BlitsOn64Channels",             kAudio, kStored,  Ident(3, 64),                      489000,           2000,      0,       kDone,       kSequence,  6,      0},
    {"BlitsOn0Channels",              kAudio, kStored,  Ident(3, 0),                       0,                480,       0,       kDone,       kUntouched, 0,      0},
    {"BlitsPeaksOn1Channel",          kPeaks, kStored,  Ident(3, 1),                       0,                200,       10,      kDone,       kSequence,  1,      0},
    // Sample rates without a sample period give silence on the channels that would sound.
    {"RateNaN",                       kAudio, kStored,  Tone(kNaN, 1000, 0.25f),           0,                480,       0,       kDone,       kZero,      2,      0},
    {"RatePlusInf",                   kAudio, kStored,  Tone(kInf, 1000, 0.25f),           0,                480,       0,       kDone,       kZero,      2,      0},
    {"RateMinusInf",                  kAudio, kStored,  Tone(-kInf, 1000, 0.25f),          0,                480,       0,       kDone,       kZero,      2,      0},
    {"Rate0",                         kAudio, kStored,  Tone(0, 1000, 0.25f),              0,                480,       0,       kDone,       kZero,      2,      0},
    {"RateMinus48000",                kAudio, kStored,  Tone(-48000, 1000, 0.25f),         0,                480,       0,       kDone,       kZero,      2,      0},
    {"Rate1eMinus30",                 kAudio, kStored,  Tone(1e-30f, 1000, 0.25f),         0,                480,       0,       kDone,       kZero,      2,      0},
    {"Rate1e30",                      kAudio, kStored,  Tone(1e30f, 1000, 0.25f),          0,                480,       0,       kDone,       kZero,      2,      0},
    {"Rate8000",                      kAudio, kStored,  Tone(8000, 1000, 0.25f),           0,                480,       0,       kDone,       kTone,      2,      0},
    {"Rate192000",                    kAudio, kStored,  Tone(192000, 1000, 0.25f),         0,                480,       0,       kDone,       kTone,      2,      0},
    {"BlitsRateNaN",                  kAudio, kStored,  Ident(3, 6, kNaN),                 0,                480,       0,       kDone,       kZero,      6,      0},
    {"StereoRate0On6Channels",        kAudio, kStored,  Ident(0, 6, 0),                    0,                480,       0,       kDone,       kZero,      2,      0},
    // An identification clip whose rate places nothing: the lower values still mirror every channel.
    {"StereoRateNaNPeaksOn6Channels", kPeaks, kStored,  Ident(0, 6, kNaN),                 0,                48,        100,     kDone,       kZero,      2,      0},
    // Frequencies and amplitudes.
    {"FrequencyNaN",                  kAudio, kStored,  Tone(48000, kNaN, 0.25f),          0,                480,       0,       kDone,       kZero,      2,      0},
    {"FrequencyPlusInf",              kAudio, kStored,  Tone(48000, kInf, 0.25f),          0,                480,       0,       kDone,       kZero,      2,      0},
    {"FrequencyMinusInf",             kAudio, kStored,  Tone(48000, -kInf, 0.25f),         0,                480,       0,       kDone,       kZero,      2,      0},
    {"Frequency0",                    kAudio, kStored,  Tone(48000, 0, 0.25f),             0,                480,       0,       kDone,       kTone,      2,      0},
    {"FrequencyNegative",             kAudio, kStored,  Tone(48000, -1000, 0.25f),         100,              480,       0,       kDone,       kTone,      2,      0},
    {"FrequencyAboveHalfTheRate",     kAudio, kStored,  Tone(48000, 30000, 0.25f),         100,              480,       0,       kDone,       kTone,      2,      0},
    // The definition converts the cycle count to int64, which this frequency overflows.
    {"Frequency1e30",                 kAudio, kStored,  Tone(48000, 1e30f, 0.25f),         100,              480,       0,       kDone,       kBounded,   2,      0.25f},
    {"AmplitudeNaN",                  kAudio, kStored,  Tone(48000, 1000, kNaN),           0,                480,       0,       kDone,       kZero,      2,      0},
    {"AmplitudePlusInf",              kAudio, kStored,  Tone(48000, 1000, kInf),           0,                480,       0,       kDone,       kZero,      2,      0},
    {"AmplitudeMinusInf",             kAudio, kStored,  Tone(48000, 1000, -kInf),          0,                480,       0,       kDone,       kZero,      2,      0},
    {"Amplitude0",                    kAudio, kStored,  Tone(48000, 1000, 0),              0,                480,       0,       kDone,       kTone,      2,      0},
    {"AmplitudeNegative",             kAudio, kStored,  Tone(48000, 1000, -0.5f),          7,                480,       0,       kDone,       kTone,      2,      0},
    {"PeaksFrequencyNaN",             kPeaks, kStored,  Tone(48000, kNaN, 0.25f),          0,                48,        100,     kDone,       kZero,      2,      0},
    {"PeaksAmplitudeNegative",        kPeaks, kStored,  Tone(48000, 1000, -0.5f),          0,                48,        100,     kDone,       kConstant,  2,      -0.5f},
    // Start positions.
    {"StartMinus1",                   kAudio, kStored,  kStereo,                           -1,               480,       0,       kDone,       kTone,      2,      0},
    {"StartHuge",                     kAudio, kStored,  kStereo,                           int64_t{1} << 40, 480,       0,       kDone,       kTone,      2,      0},
    {"StartInt64Max",                 kAudio, kStored,  kStereo,                           kInt64Max,        480,       0,       kDone,       kBounded,   2,      0.25f},
    {"StartInt64Min",                 kAudio, kStored,  kStereo,                           kInt64Min,        480,       0,       kDone,       kBounded,   2,      0.25f},
    {"BlitsStartMinus1",              kAudio, kStored,  Ident(3, 6),                       -1,               4800,      0,       kDone,       kBounded,   6,      0.125f},
    {"BlitsStartInt64Max",            kAudio, kStored,  Ident(3, 6),                       kInt64Max,        4800,      0,       kDone,       kBounded,   6,      0.125f},
    {"MultichannelStartInt64Min",     kAudio, kStored,  Ident(2, 6),                       kInt64Min,        4800,      0,       kDone,       kBounded,   6,      0.125f},
    {"StereoStartInt64Min",           kAudio, kStored,  Ident(0, 2),                       kInt64Min,        4800,      0,       kDone,       kBounded,   2,      0.125f},
    {"PeaksStartInt64Max",            kPeaks, kStored,  Tone(48000, 50, 0.25f),            kInt64Max,        64,        100,     kDone,       kBounded,   2,      0.25f},
    // Counts.
    {"Count0",                        kAudio, kStored,  kStereo,                           0,                0,         0,       kDone,       kUntouched, 0,      0},
    {"Count1",                        kAudio, kStored,  kStereo,                           5,                1,         0,       kDone,       kTone,      2,      0},
    {"CountLarge",                    kAudio, kStored,  kStereo,                           0,                1 << 20,   0,       kDone,       kTone,      2,      0},
    {"BlitsCountLarge",               kAudio, kStored,  Ident(3, 5),                       0,                700000,    0,       kDone,       kSequence,  5,      0},
    {"PeakCount0",                    kPeaks, kStored,  kStereo,                           0,                0,         100,     kDone,       kUntouched, 0,      0},
    {"PeakCountMinus1",               kPeaks, kStored,  kStereo,                           0,                -1,        100,     kDone,       kUntouched, 0,      0},
    {"PeakCountInt32Min",             kPeaks, kStored,  Ident(3, 6),                       0,                kInt32Min, 100,     kDone,       kUntouched, 0,      0},
    {"PeakCount1",                    kPeaks, kStored,  Tone(48000, 50, 0.25f),            480,              1,         100,     kDone,       kTone,      2,      0},
    {"PeakCountLarge",                kPeaks, kStored,  Tone(48000, 50, 0.25f, 6),         0,                1 << 18,   100,     kDone,       kTone,      6,      0},
    // Peak rates: one that places no points counts as 0 Hz, where every tone is its envelope.
    {"PeakRate0",                     kPeaks, kStored,  kStereo,                           0,                48,        0,       kDone,       kConstant,  2,      0.25f},
    {"PeakRateNaN",                   kPeaks, kStored,  kStereo,                           0,                48,        kNaN,    kDone,       kConstant,  2,      0.25f},
    {"PeakRateNegative",              kPeaks, kStored,  kStereo,                           0,                48,        -100,    kDone,       kConstant,  2,      0.25f},
    {"PeakRatePlusInf",               kPeaks, kStored,  kStereo,                           0,                48,        kInf,    kDone,       kConstant,  2,      0.25f},
    {"PeakRateEqualToFrequency",      kPeaks, kStored,  kStereo,                           0,                48,        1000,    kDone,       kConstant,  2,      0.25f},
    {"PeakRateAboveTheSampleRate",    kPeaks, kStored,  kStereo,                           30,               480,       96000,   kDone,       kTone,      2,      0},
    {"PeakRateNaNIdentification",     kPeaks, kStored,  Ident(2, 6),                       0,                48,        kNaN,    kDone,       kZero,      6,      0},
    {"PeakRate0Identification",       kPeaks, kStored,  Ident(0, 2),                       0,                48,        0,       kDone,       kZero,      2,      0},
};
// clang-format on

// A row's name and which side of its blocks the guard page is on.
template <class Case>
std::string NameWithEdge(const testing::TestParamInfo<std::tuple<Case, Edge>>& info) {
    // The edge suffix keeps names unique, since each row is run once per edge: Rate0 becomes
    // Rate0_GuardAfter and Rate0_GuardBefore. Row names are limited to letters and digits because
    // GoogleTest rejects most other characters in a test name.
    const auto& [c, edge] = info.param;
    return std::string(c.name) + (edge == Edge::kEnd ? "_GuardAfter" : "_GuardBefore");
}

// ---- Running a case --------------------------------------------------------

// One float buffer per channel that the settings name, as a host allocates
// them, and the guarded array of their pointers.
class HostChannels {
  public:
    // A negative channel count is clamped to 0 before the cast; -1 cast directly would ask for an
    // enormous array. The result is then an empty pointer array and no buffers. With length 0 each
    // channel still gets a pointer, and for Edge::kEnd it points straight at the inaccessible
    // page, so touching even one sample faults.
    HostChannels(int32_t channels, std::size_t length, Edge edge)
        : mPointers(static_cast<std::size_t>(std::max(channels, 0)), 0, edge) {
        for (std::size_t c = 0; c < mPointers.Count(); ++c) {
            // GuardedArray can be neither copied nor moved, because its mapping is released in a
            // destructor, so the vector holds pointers to the arrays. The addresses stored in
            // mPointers stay valid while the vector grows.
            mBuffers.push_back(std::make_unique<GuardedArray<float>>(length, kHostFill, edge));
            mPointers[c] = mBuffers.back()->Data();
        }
    }
    // Not null even with no channels: it is then the address of an empty guarded block.
    float** Array() const { return mPointers.Data(); }
    std::size_t Channels() const { return mBuffers.size(); }
    // No range check here; callers stay below Channels(), and the length of each buffer is its own
    // Count().
    const GuardedArray<float>& operator[](std::size_t c) const { return *mBuffers[c]; }

  private:
    // The pointer array is guarded like the samples. With Edge::kEnd, fetching the pointer of a
    // channel that the settings do not name faults at once, before any sample is written through
    // it.
    GuardedArray<float*> mPointers;
    std::vector<std::unique_ptr<GuardedArray<float>>> mBuffers;
};

// Owns the buffers, so they outlive the request and settings records, which go when RunCase
// returns. The slack around each buffer is checked when the Outcome is destroyed, at the end of
// the test body.
struct Outcome {
    int32_t status;
    // Allocated for both requests, with as many buffers as the settings name channels, not as many
    // as the row expects to be written.
    std::unique_ptr<HostChannels> upper;  // the audio samples, or the upper peak values
    std::unique_ptr<HostChannels> lower;  // peaks only
};

// Zero and negative counts both give empty buffers, so a peak count of -1 or the int32 minimum has
// no sample that the module could write without being noticed.
std::size_t BufferLength(const HostileCase& c) {
    return c.count > 0 ? static_cast<std::size_t>(c.count) : 0;
}

// Sends one request and returns what it left behind. `settings` is separate from c.settings so
// that the test can repeat a row with another channel count; everything else, including which
// pointers are carried, comes from the row.
Outcome RunCase(const HostileCase& c, const ToneSettings& settings, Edge edge) {
    const bool stored = c.carried == Carried::kStored || c.carried == Carried::kBoth;
    const bool copy = c.carried == Carried::kPrivate || c.carried == Carried::kBoth;
    // Both records are built for every row and the pointers below decide which of them the module
    // gets to see. They must live until the call returns, since the request holds their addresses.
    const GuardedRecord<ToneSettings> storedRecord(settings, edge);
    // With kPrivate alone this record holds the row's own settings, so that row expects their
    // tone. With kBoth it holds the other clip, and the expected output shows which record
    // decided.
    const GuardedRecord<ToneSettings> privateRecord(
        c.carried == Carried::kBoth ? kOtherClip : settings, edge);
    // A record that is not carried is passed as a null pointer. With kNone both are null, which is
    // the case that must return kNoSettings.
    const ToneSettings* storedPointer = stored ? storedRecord.Get() : nullptr;
    const ToneSettings* privatePointer = copy ? privateRecord.Get() : nullptr;
    Outcome outcome;
    outcome.upper = std::make_unique<HostChannels>(settings.channelCount, BufferLength(c), edge);
    if (c.request == Request::kAudio) {
        // `initial` stays outside the guarded pages as the reference copy; the module gets the
        // guarded one.
        const AudioRequest initial{c.startSample, static_cast<uint32_t>(c.count),
                                   outcome.upper->Array(), privatePointer, storedPointer};
        const GuardedRecord<AudioRequest> request(initial, edge);
        outcome.status = TheModule().RenderAudio(*request.Get());
        // Read back after the call: the request is input, so it has to match the copy made
        // beforehand.
        testsupport::ExpectUntouched(initial, request.Value());
        return outcome;
    }
    // The lower buffers have the same count and length as the upper ones, because a peak request
    // has one count for both.
    outcome.lower = std::make_unique<HostChannels>(settings.channelCount, BufferLength(c), edge);
    const PeakRequest initial{
        privatePointer, storedPointer,          c.startSample,         c.peakRate,
        c.count,        outcome.upper->Array(), outcome.lower->Array()};
    const GuardedRecord<PeakRequest> request(initial, edge);
    outcome.status = TheModule().RenderPeaks(*request.Get());
    testsupport::ExpectUntouched(initial, request.Value());
    return outcome;
}

// ---- Expected values -------------------------------------------------------

int64_t TicksPerSample(float hz) {
    // The fraction of a tick is dropped. The rate must be positive and give between 1 tick and the
    // int64 maximum: 1e30 Hz would give 0 ticks, and 1e-30 Hz about 2.5e41, too large to convert.
    // Rows with such rates expect silence and do not come here.
    return static_cast<int64_t>(static_cast<double>(kTicksPerSecond) / static_cast<double>(hz));
}

// The steady sine as the tone is defined, from the absolute index of the first
// point at the output rate.
std::vector<float> SteadySine(const HostileCase& c) {
    // The clip rate is needed for peaks too, because the start position is counted in clip
    // samples.
    const int64_t clipTicks = TicksPerSample(c.settings.sampleRate);
    // For audio the two tick counts are equal and cancel out, so the first index is startSample
    // itself. The peak rate is not converted then, as audio rows hold 0 there.
    const int64_t outputTicks =
        c.request == Request::kAudio ? clipTicks : TicksPerSample(c.peakRate);
    // The rate is taken back from the whole number of ticks, not from the float in the row, so
    // that it agrees with the index computed below. 5292000 ticks give exactly 48000 Hz; a rate
    // that does not divide evenly comes out slightly different.
    const double outputHz = static_cast<double>(kTicksPerSecond) / static_cast<double>(outputTicks);
    // Multiplying first keeps the precision. Start 480 at 48000 Hz with 100 points a second is 480
    // * 5292000 / 2540160000 = 1; start 30 at 96000 points is index 60. The largest start of a
    // kTone row, 2^40, gives about 5.8e18 and still fits in int64.
    return testsupport::ReferenceTone(c.startSample * clipTicks / outputTicks, outputHz,
                                      c.settings.frequency, c.settings.amplitude,
                                      static_cast<int64_t>(BufferLength(c)));
}

// The first index at which `holds` fails, or -1.
template <class Predicate>
int64_t FirstFailure(const GuardedArray<float>& buffer, Predicate holds) {
    // Returning an index lets the caller make one assertion per channel instead of one per sample,
    // which matters with a million samples. An empty buffer has no failure and gives -1.
    for (std::size_t i = 0; i < buffer.Count(); ++i) {
        if (!holds(i, buffer[i])) return static_cast<int64_t>(i);
    }
    return -1;
}

// Compares bits, so a value that is merely close to the fill does not count as untouched.
bool HostBytes(float value) {
    return Bits(value) == 0xA5A5A5A5u;
}

// `twin` may be null except for kSequence rows, which read it. Settings that name no channel give
// no iterations here; for those the status and the guarded blocks carry the test.
void ExpectWritten(const HostileCase& c, const HostChannels& out, const HostChannels* twin) {
    // Computed once, since a steady tone is alike on every channel, and just for kTone, because
    // other rows may hold a NaN or zero rate that cannot be turned into ticks.
    const std::vector<float> sine =
        c.output == Output::kTone ? SteadySine(c) : std::vector<float>{};
    for (std::size_t channel = 0; channel < out.Channels(); ++channel) {
        const auto& buffer = out[channel];
        int64_t failure = -1;
        // Tested before the kind of output, so channels past `written` are held to the host's
        // bytes whatever the row expects of the leading ones.
        if (static_cast<int32_t>(channel) >= c.written) {
            failure = FirstFailure(buffer, [](std::size_t, float v) { return HostBytes(v); });
        } else if (c.output == Output::kZero) {
            // Numeric equality on purpose: it accepts negative zero as silence, which a comparison
            // of bits would not.
            failure = FirstFailure(buffer, [](std::size_t, float v) { return v == 0.0f; });
        } else if (c.output == Output::kTone) {
            // Bit equality asks for the exact float, so even the sign of a zero sample has to
            // agree with the reference.
            failure = FirstFailure(
                buffer, [&](std::size_t i, float v) { return Bits(v) == Bits(sine[i]); });
        } else if (c.output == Output::kBounded) {
            // The isfinite test rejects NaN and infinities, and the limit itself is allowed. The
            // samples need not follow any particular curve.
            failure = FirstFailure(buffer, [&](std::size_t, float v) {
                return std::isfinite(v) && std::fabs(v) <= c.level;
            });
        } else if (c.output == Output::kConstant) {
            failure = FirstFailure(buffer,
                                   [&](std::size_t, float v) { return Bits(v) == Bits(c.level); });
        } else if (c.output == Output::kSequence) {
            // The twin has six channels and the same length, so both indices stay in range as long
            // as a sequence row does not give `written` above 6.
            failure = FirstFailure(buffer, [&](std::size_t i, float v) {
                return Bits(v) == Bits((*twin)[channel][i]);
            });
        }
        // On failure the reported actual value is the index of the first wrong sample; -1 means
        // that the whole channel matched.
        EXPECT_EQ(failure, -1) << "channel " << channel << " differs at this index";
    }
}

// Identification peaks mirror every channel's upper values, written or not; a
// steady tone's lower values are its upper values, or their negation where
// the tone is its envelope.
void ExpectLowerValues(const HostileCase& c, const Outcome& outcome) {
    // Two separate reasons for mirroring: identification clips do it whatever their output, steady
    // tones where the upper value is the constant amplitude. With a level of 0.25 the lower value
    // is -0.25, and with -0.5 it is 0.5.
    const bool mirrored = c.settings.mode == kModeIdentifyChannels || c.output == Output::kConstant;
    for (std::size_t channel = 0; channel < outcome.lower->Channels(); ++channel) {
        const auto& upper = (*outcome.upper)[channel];
        int64_t failure = -1;
        // A request that is refused or asks for no points must leave the lower buffers alone, so
        // this comes before the mirroring rules.
        if (c.status != status::kDone || c.count <= 0) {
            failure = FirstFailure((*outcome.lower)[channel],
                                   [](std::size_t, float v) { return HostBytes(v); });
        } else if (mirrored) {
            // Flipping the sign bit is checked on the raw bits, so it also holds for channels that
            // were not written: 0xA5A5A5A5 above must give 0x25A5A5A5 below. For silence it asks
            // for negative zero under positive zero, which a numeric comparison could not tell
            // apart.
            failure = FirstFailure((*outcome.lower)[channel], [&](std::size_t i, float v) {
                return Bits(v) == (Bits(upper[i]) ^ 0x80000000u);
            });
        } else if (c.output == Output::kZero) {
            // Silence of a steady tone, for instance from a NaN frequency. Either sign of zero is
            // accepted, as in the upper values.
            failure = FirstFailure((*outcome.lower)[channel],
                                   [](std::size_t, float v) { return v == 0.0f; });
        } else {
            // What remains is a steady tone sampled at each point, checked as kTone or kBounded: a
            // point stands for a single sample, so its upper and lower values are the same float.
            failure = FirstFailure((*outcome.lower)[channel], [&](std::size_t i, float v) {
                return Bits(v) == Bits(upper[i]);
            });
        }
        EXPECT_EQ(failure, -1) << "lower values of channel " << channel << " differ at this index";
    }
}

// Holds no state; it exists to pair a table row with an edge. Each test builds its guarded memory
// anew, so rows do not affect one another.
class HostileRecords : public testing::TestWithParam<std::tuple<HostileCase, Edge>> {};

// Runs the row, then compares status, upper values and, for peaks, lower values. Writes outside
// the blocks show up in two other ways: as a fault during the call, or as a slack failure when the
// blocks are released.
TEST_P(HostileRecords, GiveTheirDefinedAnswerWithinTheBuffers) {
    const auto& [c, edge] = GetParam();
    const Outcome outcome = RunCase(c, c.settings, edge);
    // An expectation and not an assertion, so a wrong status still lets the buffers be examined.
    EXPECT_EQ(outcome.status, c.status);
    // Declared outside the branch because ExpectWritten reads its buffers further down.
    std::optional<Outcome> twin;
    if (c.output == Output::kSequence) {
        // Six channels are as many as any sequence row expects to be written, so the twin has a
        // counterpart for each of them. Start, count and carried pointers stay the same.
        ToneSettings sixChannels = c.settings;
        sixChannels.channelCount = 6;
        // The edge does not matter for the values, so the twin uses a fixed one.
        twin = RunCase(c, sixChannels, Edge::kEnd);
    }
    ExpectWritten(c, *outcome.upper, twin ? twin->upper.get() : nullptr);
    // Comes after the upper values because the lower ones are judged against what the module
    // actually wrote above them, not against the table.
    if (c.request == Request::kPeaks) ExpectLowerValues(c, outcome);
}

// Combine crosses the rows with the two edges, so overruns and underruns both meet an inaccessible
// page directly and not just the slack pattern.
INSTANTIATE_TEST_SUITE_P(Table, HostileRecords,
                         testing::Combine(testing::ValuesIn(kCases),
                                          testing::Values(Edge::kEnd, Edge::kStart)),
                         NameWithEdge<HostileCase>);

// ---- Frames ----------------------------------------------------------------

struct FrameCase {
    // Becomes part of the test name, so it has to be unique within the table.
    const char* name;
    // Width and height go into both the request and the frame's description unchanged, zero and
    // negative values included.
    int32_t width;
    int32_t height;
    uint32_t pixelFormat;
    // A frame without pixels is still answered with kDone; an unknown pixel format gives
    // kUnsupported.
    int32_t status;
    bool drawn;  // every pixel drawn; otherwise no byte touched
};

// clang-format off
constexpr FrameCase kFrameCases[] = {
    // name                   width      height     pixelFormat          status                drawn
    {"Width0",                0,         1080,      PixelFormatYCbCr32f, status::kDone,        false},
    {"Height0",               1920,      0,         PixelFormatYCbCr8,   status::kDone,        false},
    {"WidthNegative",         -1920,     1080,      PixelFormatYCbCr32f, status::kDone,        false},
    {"HeightNegative",        720,       -486,      PixelFormatYCbCr8,   status::kDone,        false},
    {"BothInt32Min",          kInt32Min, kInt32Min, PixelFormatYCbCr32f, status::kDone,        false},
    {"OnePixelFloat",         1,         1,         PixelFormatYCbCr32f, status::kDone,        true},
    {"OnePixel8Bit",          1,         1,         PixelFormatYCbCr8,   status::kDone,        true},
    {"ThreeByTwoFloat",       3,         2,         PixelFormatYCbCr32f, status::kDone,        true},
    {"OddLargeFloat",         1921,      1081,      PixelFormatYCbCr32f, status::kDone,        true},
    {"OddWide8Bit",           4095,      7,         PixelFormatYCbCr8,   status::kDone,        true},
    {"OddTallFloat",          3,         4097,      PixelFormatYCbCr32f, status::kDone,        true},
    {"FormatZero",            1920,      1080,      0,                   status::kUnsupported, false},
};
// clang-format on

constexpr uint8_t kPixelSentinel = 0xEE;

// 0 stands for a format that the test cannot lay out in memory. The frame then gets an empty pixel
// block, and the loops and divisions below check for 0 first.
int32_t BytesPerPixel(uint32_t pixelFormat) {
    return pixelFormat == PixelFormatYCbCr8 ? 4 : pixelFormat == PixelFormatYCbCr32f ? 16 : 0;
}

// A host frame whose pixel memory is exactly its lines, each exactly its
// pixels: a write outside the picture faults or lands in checked slack.
class GuardedFrame {
  public:
    // Each initializer needs the one before it: the pixel size sizes the block, the description
    // takes the block's address, and the master pointer takes the description's address. Drawable
    // is asked before the casts, since a negative width would turn into a huge size. The 1921 by
    // 1081 float frame takes 1921 * 1081 * 16 = 33225616 bytes.
    GuardedFrame(const FrameCase& c, Edge edge)
        : mBytesPerPixel(BytesPerPixel(c.pixelFormat)),
          mPixels(Drawable(c)
                      ? static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height) *
                            static_cast<std::size_t>(mBytesPerPixel)
                      : 0,
                  kPixelSentinel, edge),
          mDescription(Describe(c, mPixels.Data()), edge),
          mMaster(mDescription.Get(), edge) {}

    // The handle is the address of a pointer to the description, so the module follows two
    // pointers to reach it, both in guarded pages. It is valid as long as this object lives.
    void* Handle() const { return mMaster.Get(); }

    // Pixels that still hold the sentinel in every byte.
    std::size_t UndrawnPixels() const {
        // A pixel counts as drawn once one of its bytes has changed, so single channels may happen
        // to equal the sentinel. In a float frame the sentinel reads as about -3.7e28, far from
        // any picture value.
        std::size_t undrawn = 0;
        const auto bytes = static_cast<std::size_t>(mBytesPerPixel);
        // The test for bytes > 0 keeps the loop from standing still with a step of 0 when the
        // format is unknown.
        for (std::size_t p = 0; bytes > 0 && p < mPixels.Count(); p += bytes) {
            bool drawn = false;
            for (std::size_t i = 0; i < bytes; ++i) drawn |= mPixels[p + i] != kPixelSentinel;
            undrawn += drawn ? 0 : 1;
        }
        return undrawn;
    }
    // 0 for frames that have no pixels or no known format, which avoids the division by 0 and
    // matches what UndrawnPixels gives for them.
    std::size_t PixelCount() const {
        return mBytesPerPixel > 0 ? mPixels.Count() / mBytesPerPixel : 0;
    }

  private:
    // Static because the constructor calls it while the members are still being initialized.
    static bool Drawable(const FrameCase& c) {
        return BytesPerPixel(c.pixelFormat) > 0 && c.width > 0 && c.height > 0;
    }
    // Called from the initializer list, so it may read mBytesPerPixel, which is set by then, but
    // not the description or the master pointer.
    PPixDescription Describe(const FrameCase& c, uint8_t* pixels) const {
        // Zeroed first, so the fields not set below have a known value.
        PPixDescription description{};
        description.width = c.width;
        description.height = c.height;
        description.pixelFormat = c.pixelFormat;
        description.bytesPerPixel = mBytesPerPixel;
        description.pixels = pixels;
        // Lines follow each other without padding, so a write past the end of one line lands in
        // the next and past the last one outside the block. Undrawable frames get 0, which also
        // avoids multiplying the int32 minimum by 16, an overflow.
        description.rowBytes = Drawable(c) ? c.width * mBytesPerPixel : 0;
        return description;
    }

    // The order of these four members is the order in which they are built, and the constructor
    // depends on it.
    int32_t mBytesPerPixel;
    GuardedArray<uint8_t> mPixels;
    GuardedRecord<PPixDescription> mDescription;
    GuardedRecord<PPixDescription*> mMaster;
};

// Pairs a frame row with an edge and keeps no state of its own.
class HostileFrames : public testing::TestWithParam<std::tuple<FrameCase, Edge>> {};

// Checks that a drawable frame is filled to its last pixel and that any other is left alone. The
// frame has to outlive the call, as the request holds just its handle.
TEST_P(HostileFrames, AreDrawnExactlyWithinTheFrame) {
    const auto& [c, edge] = GetParam();
    const GuardedFrame frame(c, edge);
    // The fields not assigned below keep the pattern, so a change the module makes to one of them
    // can be seen in the comparison after the call.
    FrameRequest initial = testsupport::Patterned<FrameRequest>();
    initial.frameWidth = c.width;
    initial.frameHeight = c.height;
    initial.pixelFormat = c.pixelFormat;
    initial.frameHandle = frame.Handle();
    const GuardedRecord<FrameRequest> request(initial, edge);
    EXPECT_EQ(TheModule().RenderFrame(*request.Get()), c.status);
    testsupport::ExpectUntouched(initial, request.Value());
    // A drawn frame may have no sentinel pixel left. For the undrawn rows the pixel block is empty
    // and both sides are 0, so there the guarded pages and the slack check show that nothing was
    // written.
    EXPECT_EQ(frame.UndrawnPixels(), c.drawn ? 0 : frame.PixelCount());
}

// As with the records, each frame is drawn once with the guard page right behind its last byte and
// once with it right before its first.
INSTANTIATE_TEST_SUITE_P(Table, HostileFrames,
                         testing::Combine(testing::ValuesIn(kFrameCases),
                                          testing::Values(Edge::kEnd, Edge::kStart)),
                         NameWithEdge<FrameCase>);

// ---- Settings requests -----------------------------------------------------

enum class Edit { kSizeQuery, kSkipDialog, kDialog };

// One row of settings and the way the host asks for them. The expected result is not in the row:
// the test derives it from `edit`.
struct SettingsCase {
    const char* name;
    Edit edit;
    // Also filled for a size query, where the storage is kept out of the request and must stay as
    // it was.
    ToneSettings stored;  // what the storage holds before the call
    // Becomes the stored sample rate when the dialog is skipped; the other rows leave it 0.
    float hostSampleRate;
};

// No user answers a dialog here: the window closes at once and the storage
// comes back with the bytes it held, whatever they are.
// clang-format off
constexpr SettingsCase kSettingsCases[] = {
    // name                     edit                 stored                                                  hostSampleRate
    {"SizeQuery",               Edit::kSizeQuery,    kStereo,                                                0},
    {"SkipDialogRateNaN",       Edit::kSkipDialog,   kStereo,                                                kNaN},
    {"SkipDialogRateMinusInf",  Edit::kSkipDialog,   kStereo,                                                -kInf},
    {"SkipDialogRate0",         Edit::kSkipDialog,   kStereo,                                                0},
    {"SkipDialogRateNegative",  Edit::kSkipDialog,   kStereo,                                                -48000},
    {"SkipDialogRate1e30",      Edit::kSkipDialog,   Ident(100, 64),                                         1e30f},
    {"DialogVersion0",          Edit::kDialog,       Tone(48000, 1000, 0.25f, 2, 0, 0),                      0},
    {"DialogVersion7",          Edit::kDialog,       Tone(48000, 1000, 0.25f, 2, 0, 7),                      0},
    {"DialogModeMinus1",        Edit::kDialog,       Tone(48000, 1000, 0.25f, 2, -1),                        0},
    {"DialogMode2",             Edit::kDialog,       Tone(48000, 1000, 0.25f, 2, 2),                         0},
    {"DialogFormatMinus1",      Edit::kDialog,       Ident(-1, 2),                                           0},
    {"DialogFormat4",           Edit::kDialog,       Ident(4, 2),                                            0},
    {"DialogFormat100",         Edit::kDialog,       Ident(100, 2),                                          0},
    {"Dialog51WithStereoFormat",Edit::kDialog,       {1, 48000, 3, 6, 1, 1000, 0.25f, 0},                    0},
    {"DialogStereoWithBlits",   Edit::kDialog,       {1, 48000, 2, 2, 1, 1000, 0.25f, 3},                    0},
    {"DialogChannelsMinus1",    Edit::kDialog,       {1, 48000, 2, -1, 0, 1000, 0.25f, 0},                   0},
    {"DialogChannels64",        Edit::kDialog,       {1, 48000, 3, 64, 0, 1000, 0.25f, 0},                   0},
    {"DialogOtherLayout",       Edit::kDialog,       {1, 48000, 1, 8, 1, 1000, 0.25f, 2},                    0},
    {"DialogRateNaN",           Edit::kDialog,       Tone(kNaN, 1000, 0.25f),                                0},
    {"DialogFrequencyNaN",      Edit::kDialog,       Tone(48000, kNaN, 0.25f),                               0},
    {"DialogFrequencyInf",      Edit::kDialog,       Tone(48000, kInf, 0.25f),                               0},
    {"DialogAmplitudeNegative", Edit::kDialog,       Tone(48000, 1000, -0.5f),                               0},
    {"DialogAmplitudeNaN",      Edit::kDialog,       Tone(48000, 1000, kNaN),                                0},
};
// clang-format on

class HostileSettings : public testing::TestWithParam<std::tuple<SettingsCase, Edge>> {};

// Every row must answer kDone, whatever its values. After that a size query may change the
// reported size, a skipped dialog may change the storage, and a dialog may change neither.
TEST_P(HostileSettings, AreAnsweredWithinTheStorage) {
    const auto& [c, edge] = GetParam();
    const GuardedRecord<ToneSettings> storage(c.stored, edge);
    SettingsRequest initial = testsupport::Patterned<SettingsRequest>();
    // A null buffer is what makes the request a size query; the storage exists all the same, so
    // the test can show that it was not touched.
    initial.settingsBuffer = c.edit == Edit::kSizeQuery ? nullptr : storage.Get();
    initial.skipDialog = c.edit == Edit::kSkipDialog ? 1 : 0;
    initial.hostSampleRate = c.hostSampleRate;
    const GuardedRecord<SettingsRequest> request(initial, edge);
    EXPECT_EQ(TheModule().EditSettings(*request.Get()), status::kDone);
    const SettingsRequest after = request.Value();
    if (c.edit == Edit::kSizeQuery) {
        // The record holds eight values of four bytes each, which makes 32.
        EXPECT_EQ(testsupport::ByValue(after.settingsSize), 32);
        // The reported size is the one part of the request that may differ afterwards, so its four
        // bytes are left out of the comparison.
        testsupport::ExpectUntouchedOutside(initial, after, {{8, 4}});
        testsupport::ExpectUntouched(c.stored, storage.Value());
        return;
    }
    // Outside a size query the request is pure input, and the reported size may not change either.
    testsupport::ExpectUntouched(initial, after);
    ToneSettings expected = c.stored;
    // Nothing of the stored record survives a skipped dialog: even format 100 on 64 channels gives
    // way to the defaults. The host's rate is then taken over as it is, so NaN, negative infinity
    // and 0 are expected in the storage unchanged.
    if (c.edit == Edit::kSkipDialog) {
        expected = kDefaultToneSettings;
        expected.sampleRate = c.hostSampleRate;
    }
    // For the dialog rows `expected` is still the record the storage began with, so this one
    // comparison serves both kinds of edit.
    testsupport::ExpectUntouched(expected, storage.Value());
}

// The edge applies to the storage and to the request record alike, so a write beyond either end of
// the settings is caught in one of the two runs.
INSTANTIATE_TEST_SUITE_P(Table, HostileSettings,
                         testing::Combine(testing::ValuesIn(kSettingsCases),
                                          testing::Values(Edge::kEnd, Edge::kStart)),
                         NameWithEdge<SettingsCase>);

}  // namespace
