// Drives the built module through xImportEntry with records made from the fuzz
// input, each in guarded storage sized as a host sizes it for that record, and
// checks the promises that hold for any record: no access outside the host's
// buffers, no byte of a record written outside the fields the selector writes,
// every requested sample written and within what sounds there, a request split
// in two agreeing with the whole, every pixel the colour of its rectangle, a
// dialog that stores what its user chose. An input is one request, or a short
// script of a clip's life: DescribeClip, requests with the private copy it
// handed out, ReleaseSettingsCopy.
//
// Input layout (little-endian, fixed width, zero past the end): one byte picks
// the request, then the request's fields in the order the builders read them.
//
// IMPORT_ENTRY_FUZZER_MODULE names another module file to drive instead of the
// built one (the stage runs copies with planted faults this way).

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <vector>

#include "AudioPromises.h"
#include "BarsLayouts.h"
#include "DialogUser.h"
#include "ExpectedBars.h"
#include "FuzzChecks.h"
#include "FuzzInput.h"
#include "GuardedFrame.h"
#include "GuardedMemory.h"
#include "HostKit/Importer.h"
#include "Opalith/PPix.h"
#include "kelui/DialogDriver.h"

namespace {

using fuzz::FuzzInput;
using fuzz::GuardedFrame;
using fuzz::Require;
using fuzz::RequireUntouchedOutside;
using testsupport::GuardedArray;
using testsupport::GuardedRecord;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Bounds that keep one run fast; every value below them is reachable. Now and
// then an audio request is as long as a host's longest; a request's buffers
// hold at most kMaxRequestSamples samples in all.
constexpr int32_t kMaxChannels = 64;
constexpr uint32_t kMaxShortRequest = 8192;
constexpr uint32_t kMinLongRequest = 65536;
constexpr uint32_t kLongestRequest = 1048576;
constexpr uint8_t kLongRequestByte = 0xFF;
constexpr uint32_t kMaxRequestSamples = 1u << 23;
constexpr int32_t kMaxPoints = 8192;

constexpr float kRates[] = {48000.0f,
                            44100.0f,
                            8000.0f,
                            192000.0f,
                            96000.0f,
                            0.0f,
                            -0.0f,
                            -48000.0f,
                            kNaN,
                            kInf,
                            -kInf,
                            1e-30f,
                            1e30f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::denorm_min(),
                            1.0f};
constexpr float kFrequencies[] = {1000.0f,
                                  400.0f,
                                  24000.0f,
                                  24001.0f,
                                  0.0f,
                                  -1000.0f,
                                  kNaN,
                                  kInf,
                                  -kInf,
                                  1e30f,
                                  std::numeric_limits<float>::max(),
                                  1e-30f,
                                  50.0f,
                                  100.0f};
constexpr float kAmplitudes[] = {
    0.25f, 1.0f, 0.0f, -0.5f, kNaN, kInf, -kInf, 1e-15f, std::numeric_limits<float>::max()};
constexpr float kPeakRates[] = {100.0f,   0.0f,     -100.0f, kNaN,  kInf,   -kInf,
                                48000.0f, 96000.0f, 1e-30f,  1e30f, 1000.0f};
constexpr int32_t kModes[] = {0, 1, 1, 1, 2, -1};
constexpr int32_t kFormats[] = {0, 1, 2, 3, 4, -1, 100, std::numeric_limits<int32_t>::min()};
constexpr int32_t kChannelCounts[] = {2, 6, 1, 0, -1, 5, 8, 64, 3};
constexpr int64_t kStarts[] = {0,
                               -1,
                               48000,
                               1,
                               643199,
                               std::numeric_limits<int64_t>::max(),
                               std::numeric_limits<int64_t>::min(),
                               int64_t{1} << 40,
                               -(int64_t{1} << 40)};
constexpr intptr_t kIndices[] = {0, 1, -1, intptr_t{1} << 32};

// Positive channel counts are bounded so that a host could allocate them.
int32_t BoundedChannelCount(int32_t count) {
    return count > kMaxChannels ? count % (kMaxChannels + 1) : count;
}

ToneSettings ReadSettings(FuzzInput& in) {
    ToneSettings settings;
    settings.version = in.Read<int32_t>();
    settings.sampleRate = in.ValueFrom(kRates);
    settings.channelType = in.Read<int32_t>();
    settings.channelCount = BoundedChannelCount(in.ValueFrom(kChannelCounts));
    settings.mode = in.ValueFrom(kModes);
    settings.frequency = in.ValueFrom(kFrequencies);
    settings.amplitude = in.ValueFrom(kAmplitudes);
    settings.identifierFormat = in.ValueFrom(kFormats);
    return settings;
}

// The settings a request carries: stored and private record each present or not.
struct SettingsPair {
    std::unique_ptr<GuardedRecord<ToneSettings>> stored;
    std::unique_ptr<GuardedRecord<ToneSettings>> copy;

    static SettingsPair Read(FuzzInput& in) {
        SettingsPair pair;
        const uint8_t presence = in.Read<uint8_t>();
        if (presence & 1)
            pair.stored = std::make_unique<GuardedRecord<ToneSettings>>(ReadSettings(in));
        if (presence & 2)
            pair.copy = std::make_unique<GuardedRecord<ToneSettings>>(ReadSettings(in));
        return pair;
    }
    const ToneSettings* Stored() const { return stored ? stored->Get() : nullptr; }
    const ToneSettings* Copy() const { return copy ? copy->Get() : nullptr; }
};

// One float buffer per channel, as a host allocates them for a request, each
// sample starting as a NaN that no written sample may be.
class ChannelBuffers {
  public:
    ChannelBuffers(int32_t channels, std::size_t length)
        : mPointers(static_cast<std::size_t>(channels > 0 ? channels : 0)) {
        for (std::size_t c = 0; c < mPointers.Count(); ++c) {
            mBuffers.push_back(std::make_unique<GuardedArray<float>>(length, fuzz::kUnwrittenByte));
            mPointers.Data()[c] = mBuffers.back()->Data();
            mViews.push_back(mBuffers.back()->Data());
        }
    }
    float** Array() { return mPointers.Count() > 0 ? mPointers.Data() : nullptr; }
    fuzz::Channels Views() const { return mViews; }

  private:
    GuardedArray<float*> mPointers;
    std::vector<std::unique_ptr<GuardedArray<float>>> mBuffers;
    std::vector<const float*> mViews;
};

// The record that decides: the stored one when there is one.
const ToneSettings* Deciding(const ToneSettings* stored, const ToneSettings* copy) {
    return stored != nullptr ? stored : copy;
}

int32_t ChannelsToAllocate(const ToneSettings* deciding) {
    return deciding != nullptr ? deciding->channelCount : 2;
}

// Up to kMaxShortRequest samples, or now and then (a length byte of
// kLongRequestByte, then the length) from kMinLongRequest up to
// kLongestRequest; never more than the bound on all channels together.
uint32_t ReadSampleCount(FuzzInput& in, int32_t channels) {
    uint32_t count = in.Read<uint16_t>() % (kMaxShortRequest + 1);
    if (in.Read<uint8_t>() == kLongRequestByte)
        count = kMinLongRequest + in.Read<uint32_t>() % (kLongestRequest - kMinLongRequest + 1);
    return channels > 1 ? std::min(count, kMaxRequestSamples / static_cast<uint32_t>(channels))
                        : count;
}

int32_t SendAudio(const barsandtone::hostkit::Importer& module, const AudioRequest& initial) {
    GuardedRecord<AudioRequest> request(initial);
    const int32_t status = module.RenderAudio(*request.Get());
    RequireUntouchedOutside(initial, request.Value(), {}, "RenderAudio writes no request byte");
    return status;
}

// The same request again as two, split after `split` samples, each into
// buffers of its own, agrees with the whole.
void RenderSplitInTwo(const barsandtone::hostkit::Importer& module, const AudioRequest& whole,
                      const ChannelBuffers& wholeBuffers, const ToneSettings& settings,
                      uint32_t split) {
    const double bound =
        fuzz::SplitDriftBound(settings, whole.startSample, whole.sampleCount, split);
    if (bound < 0.0) return;
    const int32_t channels = static_cast<int32_t>(wholeBuffers.Views().size());
    ChannelBuffers first(channels, split);
    ChannelBuffers second(channels, whole.sampleCount - split);
    AudioRequest part = whole;
    part.sampleCount = split;
    part.channelBuffers = first.Array();
    Require(SendAudio(module, part) == status::kDone, "RenderAudio answers 0");
    part.startSample = whole.startSample + split;
    part.sampleCount = whole.sampleCount - split;
    part.channelBuffers = second.Array();
    Require(SendAudio(module, part) == status::kDone, "RenderAudio answers 0");
    fuzz::RequireSplitAgrees(wholeBuffers.Views(), first.Views(), second.Views(), split,
                             whole.sampleCount, bound);
}

void RenderAudio(const barsandtone::hostkit::Importer& module, FuzzInput& in,
                 const ToneSettings* stored, const ToneSettings* copy) {
    const ToneSettings* deciding = Deciding(stored, copy);
    AudioRequest initial;
    initial.startSample = in.ValueFrom(kStarts);
    initial.sampleCount = ReadSampleCount(in, ChannelsToAllocate(deciding));
    const uint32_t split = in.Read<uint32_t>() % (initial.sampleCount + 1);
    ChannelBuffers buffers(ChannelsToAllocate(deciding), initial.sampleCount);
    initial.channelBuffers = buffers.Array();
    initial.privateSettings = copy;
    initial.storedSettings = stored;

    const int32_t status = SendAudio(module, initial);
    if (deciding == nullptr) {
        Require(status == status::kNoSettings, "no settings answers 5");
        fuzz::RequireUnwritten(buffers.Views(), initial.sampleCount,
                               "no settings writes no sample");
        return;
    }
    Require(status == status::kDone, "RenderAudio answers 0");
    fuzz::RequireAudioPromises(*deciding, initial.startSample, initial.sampleCount,
                               buffers.Views());
    RenderSplitInTwo(module, initial, buffers, *deciding, split);
}

void RenderPeaks(const barsandtone::hostkit::Importer& module, FuzzInput& in,
                 const ToneSettings* stored, const ToneSettings* copy) {
    const ToneSettings* deciding = Deciding(stored, copy);
    PeakRequest initial;
    initial.startSample = in.ValueFrom(kStarts);
    initial.peakRate = in.ValueFrom(kPeakRates);
    const int32_t rawCount = in.Read<int32_t>();
    initial.peakCount = rawCount > kMaxPoints ? rawCount % (kMaxPoints + 1) : rawCount;
    const std::size_t points =
        initial.peakCount > 0 ? static_cast<std::size_t>(initial.peakCount) : 0;
    const int32_t channels = ChannelsToAllocate(deciding);
    ChannelBuffers upper(channels, points);
    ChannelBuffers lower(channels, points);
    initial.upperBuffers = upper.Array();
    initial.lowerBuffers = lower.Array();
    initial.privateSettings = copy;
    initial.storedSettings = stored;
    GuardedRecord<PeakRequest> request(initial);

    const int32_t status = module.RenderPeaks(*request.Get());
    RequireUntouchedOutside(initial, request.Value(), {}, "RenderPeaks writes no request byte");
    if (deciding == nullptr) {
        Require(status == status::kNoSettings, "no settings answers 5");
        fuzz::RequireUnwritten(upper.Views(), initial.peakCount, "no settings writes no point");
        fuzz::RequireUnwritten(lower.Views(), initial.peakCount, "no settings writes no point");
        return;
    }
    Require(status == status::kDone, "RenderPeaks answers 0");
    fuzz::RequirePeakPromises(*deciding, initial.startSample, initial.peakRate, initial.peakCount,
                              upper.Views(), lower.Views());
}

// Five seconds at the clip's rate, the product taken in single precision; a
// product that is not a sample count (NaN, or beyond int64) gives 0.
int64_t ClipDuration(float sampleRate) {
    const float samples = sampleRate * 5.0f;
    constexpr float kInt64Limit = 9223372036854775808.0f;
    return samples > -kInt64Limit && samples < kInt64Limit ? static_cast<int64_t>(samples) : 0;
}

// A private copy that DescribeClip handed out, with the stored record it was
// made from (null when there was none).
struct LiveCopy {
    ToneSettings* copy;
    std::unique_ptr<GuardedRecord<ToneSettings>> stored;
};

// DescribeClip with any stored record, or none and any proposed rate: the
// copy it hands out is the stored record (or the defaults at the proposed
// rate) with the channel type derived, and the clip is described from it.
LiveCopy DescribeClip(const barsandtone::hostkit::Importer& module, FuzzInput& in) {
    LiveCopy live{nullptr, nullptr};
    if (in.Read<uint8_t>() & 1)
        live.stored = std::make_unique<GuardedRecord<ToneSettings>>(ReadSettings(in));
    ClipInfoRecord initial;
    const auto bytes = in.Bytes(sizeof initial);
    std::memset(&initial, 0x5A, sizeof initial);
    std::memcpy(&initial, bytes.data(), bytes.size());
    initial.storedSettings = live.stored ? live.stored->Get() : nullptr;
    initial.audioSampleRate = in.ValueFrom(kRates);
    GuardedRecord<ClipInfoRecord> record(initial);
    const ToneSettings storedBefore = live.stored ? live.stored->Value() : ToneSettings{};

    Require(module.DescribeClip(*record.Get()) == status::kDone, "DescribeClip answers 0");
    const ClipInfoRecord after = record.Value();
    RequireUntouchedOutside(initial, after, testsupport::kClipInfoWrites,
                            "DescribeClip writes only its fields");
    live.copy = after.privateSettings;
    Require(live.copy != nullptr, "DescribeClip hands out a copy");
    if (live.stored) {
        Require(fuzz::SameBytes(live.stored->Value(), storedBefore),
                "the stored record is not changed");
    }
    ToneSettings expected = live.stored ? storedBefore : kDefaultToneSettings;
    if (!live.stored) expected.sampleRate = initial.audioSampleRate;
    expected.channelType = ChannelTypeForCount(expected.channelCount);
    Require(fuzz::SameBytes(*live.copy, expected),
            "the copy is the stored record or the defaults, channel type derived");
    Require(after.audioChannelCount == live.copy->channelCount, "the channel count is reported");
    const float reportedRate = after.audioSampleRate;
    Require(std::bit_cast<uint32_t>(reportedRate) == std::bit_cast<uint32_t>(live.copy->sampleRate),
            "the sample rate is reported");
    const int64_t duration = after.audioDuration;
    Require(duration == ClipDuration(live.copy->sampleRate),
            "the clip lasts five seconds at its sample rate");
    return live;
}

void Release(const barsandtone::hostkit::Importer& module, ToneSettings* copy) {
    Require(module.ReleaseSettingsCopy(copy) == status::kDone, "ReleaseSettingsCopy answers 0");
}

// A clip's life as a host leads it: private copies described, audio and peak
// requests carrying a copy (with or without the stored record beside it, which
// then decides), copies released in any order; whatever the script leaves is
// released at its end. No request changes a copy.
void ClipLife(const barsandtone::hostkit::Importer& module, FuzzInput& in) {
    constexpr int kMaxSteps = 16;
    constexpr std::size_t kMaxCopies = 4;
    std::vector<LiveCopy> copies;
    for (int step = 0; step < kMaxSteps && !in.AtEnd(); ++step) {
        const uint8_t action = in.Read<uint8_t>() % 4;
        if (action == 0) {
            if (copies.size() < kMaxCopies) copies.push_back(DescribeClip(module, in));
            continue;
        }
        if (copies.empty()) continue;
        const std::size_t chosen = in.Read<uint8_t>() % copies.size();
        LiveCopy& live = copies[chosen];
        if (action == 3) {
            Release(module, live.copy);
            copies.erase(copies.begin() + static_cast<std::ptrdiff_t>(chosen));
            continue;
        }
        const ToneSettings before = *live.copy;
        const bool withStored = (in.Read<uint8_t>() & 1) != 0 && live.stored;
        const ToneSettings* stored = withStored ? live.stored->Get() : nullptr;
        if (action == 1) {
            RenderAudio(module, in, stored, live.copy);
        } else {
            RenderPeaks(module, in, stored, live.copy);
        }
        Require(fuzz::SameBytes(*live.copy, before), "a request leaves the private copy as it was");
    }
    for (const LiveCopy& live : copies) Release(module, live.copy);
}

// Size queries, defaults and dialog runs with any stored record. The dialog's
// user does what the input says; the storage must then hold what the dialog
// showed at OK, or come back as it was. Only stereo and 5.1 records have a
// dialog to show.
void EditSettings(const barsandtone::hostkit::Importer& module, FuzzInput& in) {
    const uint8_t kind = in.Read<uint8_t>() % 3;
    SettingsRequest initial;
    const auto bytes = in.Bytes(sizeof initial);
    std::memset(&initial, 0x3C, sizeof initial);
    std::memcpy(&initial, bytes.data(), bytes.size());
    if (kind == 0) {
        initial.settingsBuffer = nullptr;
        GuardedRecord<SettingsRequest> request(initial);
        Require(module.EditSettings(*request.Get()) == status::kDone, "the size query answers 0");
        Require(request.Value().settingsSize == 32, "the settings record is 32 bytes");
        RequireUntouchedOutside(initial, request.Value(), {{8, 4}},
                                "the size query writes the size only");
        return;
    }
    const ToneSettings before = ReadSettings(in);
    GuardedRecord<ToneSettings> storage(before);
    initial.settingsBuffer = storage.Get();
    initial.skipDialog = kind == 1 ? 1 : 0;
    initial.hostSampleRate = in.ValueFrom(kRates);
    GuardedRecord<SettingsRequest> request(initial);
    fuzz::DialogUser user(in);
    {
        const kelui::host::ScopedDialogDriver driver(
            [&user](kelui::ui::UI_Dialog& dialog) { user.Run(dialog); });
        Require(module.EditSettings(*request.Get()) == status::kDone, "EditSettings answers 0");
    }
    RequireUntouchedOutside(initial, request.Value(), {}, "EditSettings writes only the storage");
    if (kind == 1) {
        ToneSettings expected = kDefaultToneSettings;
        expected.sampleRate = initial.hostSampleRate;
        Require(fuzz::SameBytes(storage.Value(), expected),
                "skipDialog stores the defaults at the host's rate");
        Require(user.Runs() == 0, "skipDialog shows no dialog");
        return;
    }
    const bool hasDialog =
        before.channelType == kChannelTypeStereo || before.channelType == kChannelType51;
    Require(user.Runs() == (hasDialog ? 1 : 0), "the dialog is shown once for stereo and 5.1");
    Require(fuzz::SameBytes(storage.Value(), user.Expected(before)),
            "the dialog stores what it showed at OK, or gives the record back as it was");
}

void DescribeByIndex(const barsandtone::hostkit::Importer& module, FuzzInput& in, bool type) {
    const intptr_t index = in.ValueFrom(kIndices);
    const uint8_t fill = in.Read<uint8_t>();
    TypeRecord typeInitial;
    PixelFormatRecord formatInitial;
    std::memset(&typeInitial, fill, sizeof typeInitial);
    std::memset(&formatInitial, fill, sizeof formatInitial);
    if (type) {
        GuardedRecord<TypeRecord> record(typeInitial);
        const int32_t status = module.DescribeType(index, *record.Get());
        Require(status == (index == 0 ? status::kDone : status::kBadIndex),
                "DescribeType answers by index");
        if (index == 0) {
            RequireUntouchedOutside(typeInitial, record.Value(),
                                    {{0, 4}, {12, 1}, {268, 1}, {300, 256}},
                                    "DescribeType writes only its fields");
        } else {
            RequireUntouchedOutside(typeInitial, record.Value(), {}, "a bad index writes nothing");
        }
        return;
    }
    GuardedRecord<PixelFormatRecord> record(formatInitial);
    const int32_t status = module.DescribePixelFormat(index, *record.Get());
    Require(status == (index == 0 ? status::kDone : status::kBadIndex),
            "DescribePixelFormat answers by index");
    const testsupport::ByteRanges written = {{8, 4}};
    RequireUntouchedOutside(formatInitial, record.Value(),
                            index == 0 ? written : testsupport::ByteRanges{},
                            "DescribePixelFormat writes only its field");
}

void DeclareFlags(const barsandtone::hostkit::Importer& module, FuzzInput& in) {
    FlagsRecord initial;
    std::memset(&initial, in.Read<uint8_t>(), sizeof initial);
    GuardedRecord<FlagsRecord> record(initial);
    Require(module.DeclareFlags(*record.Get()) == status::kFlagsDeclared,
            "DeclareFlags answers 400");
    const FlagsRecord after = record.Value();
    Require(
        after.flagAt28 == 1 && after.flagAt32 == 1 && after.flagAt36 == 1 && after.flagAt44 == 1,
        "DeclareFlags sets its four flags");
    RequireUntouchedOutside(initial, after, {{28, 4}, {32, 4}, {36, 4}, {44, 4}},
                            "DeclareFlags writes only its flags");
}

// Frame sides up to what a host sends for HD, now and then (the size bytes
// below) up to 4096 x 2304 but never more than kMaxFrameBytes of pixels, so
// that the large fills of the image library run too.
struct FrameBound {
    int32_t width;
    int32_t height;
};
constexpr FrameBound kSmallFrame = {600, 600};
constexpr FrameBound kHdFrame = {1920, 1080};
constexpr FrameBound kLargeFrame = {4096, 2304};
constexpr uint8_t kHdFrameByte = 0xFE;
constexpr uint8_t kLargeFrameByte = 0xFF;
constexpr std::size_t kMaxFrameBytes = std::size_t{64} << 20;

// Sizes above the bound keep their sign and land below it.
int32_t Bounded(int32_t side, int32_t bound) {
    return side > bound ? side % (bound + 1) : side;
}

struct FrameFormat {
    uint32_t pixelFormat;
    int32_t bytesPerPixel;
    const BarsLayout* layout;
};
constexpr FrameFormat kFrameFormats[] = {
    {PixelFormatYCbCr8, 4, &BarsLayout8Bit},
    {PixelFormatYCbCr32f, 16, &BarsLayoutFloat},
};

const FrameFormat* FindFrameFormat(uint32_t pixelFormat) {
    for (const FrameFormat& format : kFrameFormats) {
        if (format.pixelFormat == pixelFormat) return &format;
    }
    return nullptr;
}

// Frames of any size and pixel format, their lines padded or not and stored
// either way up in address order: a drawable format gives every pixel the
// colour of the rectangle of its table that covers it and writes nothing else;
// any other format answers 3.
void RenderFrame(const barsandtone::hostkit::Importer& module, FuzzInput& in) {
    FrameRequest initial;
    std::memset(&initial, 0x2D, sizeof initial);
    const int32_t rawWidth = in.Read<int32_t>();
    const int32_t rawHeight = in.Read<int32_t>();
    const uint8_t formatChoice = in.Read<uint8_t>();
    const uint32_t rawFormat = in.Read<uint32_t>();
    const uint8_t sizeByte = in.Read<uint8_t>();
    // The low bits pad each line, the high bit stores the lines top-down.
    const uint8_t rowByte = in.Read<uint8_t>();
    initial.pixelFormat = formatChoice < 2 ? kFrameFormats[formatChoice].pixelFormat : rawFormat;
    const FrameFormat* format = FindFrameFormat(initial.pixelFormat);
    const FrameBound bound = sizeByte == kLargeFrameByte ? kLargeFrame
                             : sizeByte == kHdFrameByte  ? kHdFrame
                                                         : kSmallFrame;
    initial.frameWidth = Bounded(rawWidth, bound.width);
    initial.frameHeight = Bounded(rawHeight, bound.height);
    const bool drawable = format != nullptr && initial.frameWidth > 0 && initial.frameHeight > 0;
    const int32_t bytesPerPixel = format != nullptr ? format->bytesPerPixel : 0;
    int32_t rowBytes = 0;
    if (drawable) {
        const auto lineBytes =
            static_cast<std::size_t>(initial.frameWidth) * static_cast<std::size_t>(bytesPerPixel);
        const auto lines = static_cast<int32_t>(kMaxFrameBytes / lineBytes);
        initial.frameHeight = std::min(initial.frameHeight, lines);
        const int32_t distance = static_cast<int32_t>(lineBytes) + (rowByte & 0x7F);
        rowBytes = (rowByte & 0x80) != 0 ? -distance : distance;
    }
    GuardedFrame frame(drawable ? initial.frameWidth : 0, drawable ? initial.frameHeight : 0,
                       bytesPerPixel, rowBytes);
    initial.frameHandle = frame.Handle();
    GuardedRecord<FrameRequest> request(initial);

    const int32_t status = module.RenderFrame(*request.Get());
    RequireUntouchedOutside(initial, request.Value(), {}, "RenderFrame writes no request byte");
    if (format == nullptr) {
        Require(status == status::kUnsupported, "unknown pixel formats answer 3");
        return;
    }
    Require(status == status::kDone, "RenderFrame answers 0");
    if (!drawable) return;
    fuzz::ExpectedBars expected(*format->layout, initial.frameWidth, initial.frameHeight,
                                bytesPerPixel, GuardedFrame::kSentinel);
    for (int32_t y = 0; y < initial.frameHeight; ++y) {
        Require(std::memcmp(frame.PictureLine(y), expected.Line(y), frame.LineBytes()) == 0,
                "every pixel holds the colour of the rectangle that covers it");
    }
    Require(frame.GapsIntact(), "the padding between lines is not written");
}

bool IsHandled(int32_t selector) {
    for (int32_t handled : {0, 5, 9, 14, 25, 27, 28, 37, 38, 49}) {
        if (selector == handled) return true;
    }
    return false;
}

// Selectors that need no record: the fixed reply and every unsupported number
// answer without touching the records they are handed.
void Unrecorded(const barsandtone::hostkit::Importer& module, int32_t selector) {
    struct Scratch {
        uint8_t bytes[256];
    } initial;
    std::memset(&initial, 0x1F, sizeof initial);
    GuardedRecord<Scratch> first(initial), second(initial);
    const int32_t status = module.Call(selector, first.Arg(), second.Arg());
    Require(status == (selector == kFixedReply ? status::kFixedReply : status::kUnsupported),
            "unsupported selectors answer 3");
    Require(fuzz::SameBytes(first.Value(), initial) && fuzz::SameBytes(second.Value(), initial),
            "a selector without a record touches nothing");
}

std::filesystem::path ModuleUnderTest() {
    const char* chosen = std::getenv("IMPORT_ENTRY_FUZZER_MODULE");
    return chosen != nullptr && *chosen != '\0' ? std::filesystem::path(chosen)
                                                : barsandtone::hostkit::DefaultModuleFile();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const barsandtone::hostkit::Importer module(ModuleUnderTest());
    FuzzInput in({data, size});
    switch (in.Read<uint8_t>() % 11) {
        case 0: {
            const SettingsPair settings = SettingsPair::Read(in);
            RenderAudio(module, in, settings.Stored(), settings.Copy());
            break;
        }
        case 1: {
            const SettingsPair settings = SettingsPair::Read(in);
            RenderPeaks(module, in, settings.Stored(), settings.Copy());
            break;
        }
        case 2: Release(module, DescribeClip(module, in).copy); break;
        case 3: EditSettings(module, in); break;
        case 4: DescribeByIndex(module, in, true); break;
        case 5: DescribeByIndex(module, in, false); break;
        case 6: DeclareFlags(module, in); break;
        case 7: Unrecorded(module, kFixedReply); break;
        case 8: RenderFrame(module, in); break;
        case 9: {
            const int32_t selector = in.Read<int32_t>();
            if (!IsHandled(selector)) Unrecorded(module, selector);
            break;
        }
        default: ClipLife(module, in);
    }
    return 0;
}
