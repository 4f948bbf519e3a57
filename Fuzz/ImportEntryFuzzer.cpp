// Drives the built module through xImportEntry with records made from the fuzz
// input, each in guarded storage sized as a host sizes it for that record, and
// checks the promises that hold for any record: no access outside the host's
// buffers, no byte of a record written outside the fields the selector writes,
// no non-finite sample, channels outside what the settings name left alone.
//
// Input layout (little-endian, fixed width, zero past the end): one byte picks
// the request, then the request's fields in the order the builders read them.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "FuzzChecks.h"
#include "FuzzInput.h"
#include "GuardedMemory.h"
#include "HostKit/Importer.h"
#include "Opalith/PPix.h"

namespace {

using fuzz::FuzzInput;
using fuzz::Require;
using fuzz::RequireUntouchedOutside;
using testsupport::GuardedArray;
using testsupport::GuardedRecord;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Bounds that keep one run fast; every value below them is reachable.
constexpr int32_t kMaxChannels = 64;
constexpr uint32_t kMaxSamples = 8192;
constexpr int32_t kMaxPoints = 4096;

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

// A value from the list (a choice byte below its size) or the raw value after it.
template <class T, std::size_t N>
T ValueFrom(FuzzInput& in, const T (&values)[N]) {
    const uint8_t choice = in.Read<uint8_t>();
    const T raw = in.Read<T>();
    return choice < N ? values[choice] : raw;
}

// Positive channel counts are bounded so that a host could allocate them.
int32_t BoundedChannelCount(int32_t count) {
    return count > kMaxChannels ? count % (kMaxChannels + 1) : count;
}

ToneSettings ReadSettings(FuzzInput& in) {
    ToneSettings settings;
    settings.version = in.Read<int32_t>();
    settings.sampleRate = in.FloatFrom(kRates);
    settings.channelType = in.Read<int32_t>();
    settings.channelCount = BoundedChannelCount(ValueFrom(in, kChannelCounts));
    settings.mode = ValueFrom(in, kModes);
    settings.frequency = in.FloatFrom(kFrequencies);
    settings.amplitude = in.FloatFrom(kAmplitudes);
    settings.identifierFormat = ValueFrom(in, kFormats);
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
    // The record that decides: the stored one when there is one.
    const GuardedRecord<ToneSettings>* Deciding() const {
        return stored ? stored.get() : copy.get();
    }
};

// The channels an identification sequence may write: its own set, never one
// that the settings do not name. Steady tones write every named channel.
int32_t WritableChannels(const ToneSettings& settings) {
    const int32_t named = settings.channelCount > 0 ? settings.channelCount : 0;
    if (settings.mode != kModeIdentifyChannels) return named;
    switch (settings.identifierFormat) {
        case kEbuStereo1000:
        case kEbuStereo400: return named < 2 ? named : 2;
        case kEbuMultichannel:
        case kBlits: return named < 6 ? named : 6;
        default: return 0;
    }
}

// One float buffer per channel, as a host allocates them for a request.
class ChannelBuffers {
  public:
    static constexpr uint8_t kFill = 0xA5;  // the float -2.87e-16: finite, never a result

    ChannelBuffers(int32_t channels, std::size_t length)
        : mPointers(static_cast<std::size_t>(channels > 0 ? channels : 0)) {
        for (std::size_t c = 0; c < mPointers.Count(); ++c) {
            mBuffers.push_back(std::make_unique<GuardedArray<float>>(length, kFill));
            mPointers.Data()[c] = mBuffers.back()->Data();
        }
    }
    float** Array() { return mPointers.Count() > 0 ? mPointers.Data() : nullptr; }
    int32_t Channels() const { return static_cast<int32_t>(mBuffers.size()); }
    const GuardedArray<float>& Channel(int32_t c) const {
        return *mBuffers[static_cast<std::size_t>(c)];
    }

    bool Untouched(int32_t c) const {
        const auto& buffer = Channel(c);
        for (std::size_t i = 0; i < buffer.Bytes(); ++i) {
            if (buffer.Begin()[i] != kFill) return false;
        }
        return true;
    }
    bool AllFinite() const {
        for (const auto& buffer : mBuffers) {
            for (std::size_t i = 0; i < buffer->Count(); ++i) {
                if (!std::isfinite(buffer->Data()[i])) return false;
            }
        }
        return true;
    }

  private:
    GuardedArray<float*> mPointers;
    std::vector<std::unique_ptr<GuardedArray<float>>> mBuffers;
};

int32_t ChannelsToAllocate(const GuardedRecord<ToneSettings>* deciding) {
    return deciding != nullptr ? deciding->Value().channelCount : 2;
}

void RenderAudio(const hostkit::Importer& module, FuzzInput& in) {
    const SettingsPair settings = SettingsPair::Read(in);
    AudioRequest initial;
    initial.startSample = ValueFrom(in, kStarts);
    initial.sampleCount = in.Read<uint16_t>() % (kMaxSamples + 1);
    ChannelBuffers buffers(ChannelsToAllocate(settings.Deciding()), initial.sampleCount);
    initial.channelBuffers = buffers.Array();
    initial.privateSettings = settings.Copy();
    initial.storedSettings = settings.Stored();
    GuardedRecord<AudioRequest> request(initial);

    const int32_t status = module.RenderAudio(*request.Get());
    RequireUntouchedOutside(initial, request.Value(), {}, "RenderAudio writes no request byte");
    const auto* deciding = settings.Deciding();
    if (deciding == nullptr) {
        Require(status == status::kNoSettings, "no settings answers 5");
        for (int32_t c = 0; c < buffers.Channels(); ++c) {
            Require(buffers.Untouched(c), "no settings writes no sample");
        }
        return;
    }
    Require(status == status::kDone, "RenderAudio answers 0");
    Require(buffers.AllFinite(), "every sample is finite");
    const int32_t writable = WritableChannels(deciding->Value());
    for (int32_t c = writable; c < buffers.Channels(); ++c) {
        Require(buffers.Untouched(c), "channels outside the sequence keep their bytes");
    }
}

void RenderPeaks(const hostkit::Importer& module, FuzzInput& in) {
    const SettingsPair settings = SettingsPair::Read(in);
    PeakRequest initial;
    initial.startSample = ValueFrom(in, kStarts);
    initial.peakRate = in.FloatFrom(kPeakRates);
    const int32_t rawCount = in.Read<int32_t>();
    initial.peakCount = rawCount > kMaxPoints ? rawCount % (kMaxPoints + 1) : rawCount;
    const std::size_t points =
        initial.peakCount > 0 ? static_cast<std::size_t>(initial.peakCount) : 0;
    const int32_t channels = ChannelsToAllocate(settings.Deciding());
    ChannelBuffers upper(channels, points);
    ChannelBuffers lower(channels, points);
    initial.upperBuffers = upper.Array();
    initial.lowerBuffers = lower.Array();
    initial.privateSettings = settings.Copy();
    initial.storedSettings = settings.Stored();
    GuardedRecord<PeakRequest> request(initial);

    const int32_t status = module.RenderPeaks(*request.Get());
    RequireUntouchedOutside(initial, request.Value(), {}, "RenderPeaks writes no request byte");
    if (settings.Deciding() == nullptr) {
        Require(status == status::kNoSettings, "no settings answers 5");
        return;
    }
    Require(status == status::kDone, "RenderPeaks answers 0");
    Require(upper.AllFinite() && lower.AllFinite(), "every peak value is finite");
    for (int32_t c = 0; c < upper.Channels(); ++c) {
        for (std::size_t i = 0; i < points; ++i) {
            const uint32_t up = std::bit_cast<uint32_t>(upper.Channel(c).Data()[i]);
            const uint32_t low = std::bit_cast<uint32_t>(lower.Channel(c).Data()[i]);
            Require(low == up || low == (up ^ 0x80000000u),
                    "each lower value is its upper value or its negation");
        }
    }
}

void DescribeClip(const hostkit::Importer& module, FuzzInput& in) {
    std::unique_ptr<GuardedRecord<ToneSettings>> stored;
    if (in.Read<uint8_t>() & 1)
        stored = std::make_unique<GuardedRecord<ToneSettings>>(ReadSettings(in));
    ClipInfoRecord initial;
    const auto bytes = in.Bytes(sizeof initial);
    std::memset(&initial, 0x5A, sizeof initial);
    std::memcpy(&initial, bytes.data(), bytes.size());
    initial.storedSettings = stored ? stored->Get() : nullptr;
    initial.audioSampleRate = in.FloatFrom(kRates);
    GuardedRecord<ClipInfoRecord> record(initial);
    const ToneSettings storedBefore = stored ? stored->Value() : ToneSettings{};

    Require(module.DescribeClip(*record.Get()) == status::kDone, "DescribeClip answers 0");
    const ClipInfoRecord after = record.Value();
    RequireUntouchedOutside(initial, after, testsupport::kClipInfoWrites,
                            "DescribeClip writes only its fields");
    ToneSettings* copy = after.privateSettings;
    Require(copy != nullptr, "DescribeClip hands out a copy");
    if (stored) {
        Require(fuzz::SameBytes(stored->Value(), storedBefore), "the stored record is not changed");
        ToneSettings expected = storedBefore;
        expected.channelType = ChannelTypeForCount(expected.channelCount);
        Require(fuzz::SameBytes(*copy, expected),
                "the copy is the stored record, channel type derived");
    }
    Require(after.audioChannelCount == copy->channelCount, "the channel count is reported");
    const float reportedRate = after.audioSampleRate;
    Require(std::bit_cast<uint32_t>(reportedRate) == std::bit_cast<uint32_t>(copy->sampleRate),
            "the sample rate is reported");
    Require(module.ReleaseSettingsCopy(copy) == status::kDone, "ReleaseSettingsCopy answers 0");
}

// Size queries, defaults and dialog runs with any stored record. No user
// answers the dialog here: the window closes at once, and the storage must come
// back as it was.
void EditSettings(const hostkit::Importer& module, FuzzInput& in) {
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
    initial.hostSampleRate = in.FloatFrom(kRates);
    GuardedRecord<SettingsRequest> request(initial);
    Require(module.EditSettings(*request.Get()) == status::kDone, "EditSettings answers 0");
    RequireUntouchedOutside(initial, request.Value(), {}, "EditSettings writes only the storage");
    if (kind == 1) {
        ToneSettings expected = kDefaultToneSettings;
        expected.sampleRate = initial.hostSampleRate;
        Require(fuzz::SameBytes(storage.Value(), expected),
                "skipDialog stores the defaults at the host's rate");
    } else {
        Require(fuzz::SameBytes(storage.Value(), before),
                "a dialog closed unanswered gives the record back as it was");
    }
}

void DescribeByIndex(const hostkit::Importer& module, FuzzInput& in, bool type) {
    const intptr_t index = ValueFrom(in, kIndices);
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

void DeclareFlags(const hostkit::Importer& module, FuzzInput& in) {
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

// A host frame in guarded storage: the pixel memory holds exactly its lines,
// each line exactly its pixels, so any write outside the picture touches a
// guard; the description and the handle are guarded records too.
class GuardedFrame {
  public:
    static constexpr uint8_t kSentinel = 0xEE;

    GuardedFrame(int32_t width, int32_t height, int32_t bytesPerPixel)
        : mLineBytes(static_cast<std::size_t>(width) * static_cast<std::size_t>(bytesPerPixel)),
          mPixels(mLineBytes * static_cast<std::size_t>(height), kSentinel),
          mDescription(Describe(width, height, bytesPerPixel, mPixels.Data())),
          mMaster(mDescription.Get()) {}

    void* Handle() { return mMaster.Get(); }

    // Every pixel has been drawn: none still has all its bytes at the sentinel.
    bool EveryPixelDrawn(int32_t bytesPerPixel) const {
        const auto bytes = static_cast<std::size_t>(bytesPerPixel);
        for (std::size_t pixel = 0; pixel < mPixels.Count(); pixel += bytes) {
            bool drawn = false;
            for (std::size_t i = 0; i < bytes; ++i) drawn |= mPixels.Data()[pixel + i] != kSentinel;
            if (!drawn) return false;
        }
        return true;
    }

  private:
    static PPixDescription Describe(int32_t width, int32_t height, int32_t bytesPerPixel,
                                    uint8_t* pixels) {
        PPixDescription description{};
        description.width = width;
        description.height = height;
        description.bytesPerPixel = bytesPerPixel;
        description.pixels = pixels;
        description.rowBytes = width * bytesPerPixel;
        return description;
    }

    std::size_t mLineBytes;
    GuardedArray<uint8_t> mPixels;
    GuardedRecord<PPixDescription> mDescription;
    GuardedRecord<PPixDescription*> mMaster;
};

constexpr int32_t kMaxFrameSide = 600;  // keeps one run short; odd sizes included

// Frames of any size and pixel format: a drawable format fills exactly the
// frame; any other format answers 3 and nothing is touched.
void RenderFrame(const hostkit::Importer& module, FuzzInput& in) {
    FrameRequest initial;
    std::memset(&initial, 0x2D, sizeof initial);
    const int32_t rawWidth = in.Read<int32_t>();
    const int32_t rawHeight = in.Read<int32_t>();
    const uint8_t formatChoice = in.Read<uint8_t>();
    const uint32_t rawFormat = in.Read<uint32_t>();
    const uint32_t formats[] = {PixelFormatYCbCr8, PixelFormatYCbCr32f};
    initial.pixelFormat = formatChoice < 2 ? formats[formatChoice] : rawFormat;
    const int32_t bytesPerPixel = initial.pixelFormat == PixelFormatYCbCr8     ? 4
                                  : initial.pixelFormat == PixelFormatYCbCr32f ? 16
                                                                               : 0;
    // Sizes above the bound keep their sign and land below it.
    initial.frameWidth = rawWidth > kMaxFrameSide ? rawWidth % (kMaxFrameSide + 1) : rawWidth;
    initial.frameHeight = rawHeight > kMaxFrameSide ? rawHeight % (kMaxFrameSide + 1) : rawHeight;
    const bool drawable = bytesPerPixel > 0 && initial.frameWidth > 0 && initial.frameHeight > 0;
    GuardedFrame frame(drawable ? initial.frameWidth : 0, drawable ? initial.frameHeight : 0,
                       bytesPerPixel);
    initial.frameHandle = frame.Handle();
    GuardedRecord<FrameRequest> request(initial);

    const int32_t status = module.RenderFrame(*request.Get());
    RequireUntouchedOutside(initial, request.Value(), {}, "RenderFrame writes no request byte");
    if (bytesPerPixel == 0) {
        Require(status == status::kUnsupported, "unknown pixel formats answer 3");
        return;
    }
    Require(status == status::kDone, "RenderFrame answers 0");
    if (drawable)
        Require(frame.EveryPixelDrawn(bytesPerPixel), "every pixel of the frame is drawn");
}

bool IsHandled(int32_t selector) {
    for (int32_t handled : {0, 5, 9, 14, 25, 27, 28, 37, 38, 49}) {
        if (selector == handled) return true;
    }
    return false;
}

// Selectors that need no record: the fixed reply and every unsupported number
// answer without touching the records they are handed.
void Unrecorded(const hostkit::Importer& module, int32_t selector) {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const hostkit::Importer module;
    FuzzInput in({data, size});
    switch (in.Read<uint8_t>() % 10) {
        case 0: RenderAudio(module, in); break;
        case 1: RenderPeaks(module, in); break;
        case 2: DescribeClip(module, in); break;
        case 3: EditSettings(module, in); break;
        case 4: DescribeByIndex(module, in, true); break;
        case 5: DescribeByIndex(module, in, false); break;
        case 6: DeclareFlags(module, in); break;
        case 7: Unrecorded(module, kFixedReply); break;
        case 8: RenderFrame(module, in); break;
        default: {
            const int32_t selector = in.Read<int32_t>();
            if (!IsHandled(selector)) Unrecorded(module, selector);
        }
    }
    return 0;
}
