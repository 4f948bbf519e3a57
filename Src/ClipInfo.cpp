#include <cmath>
#include <cstring>

#include "Handlers.h"
#include "ImportSelector.h"

namespace {

constexpr float kClipSeconds = 5.0f;

// Five seconds of samples, the product taken in single precision and truncated
// toward zero. A product that is NaN or outside int64 (a stored record with a
// NaN, infinite or absurd rate) has no length to report, so the clip gets 0.
int64_t ClipDurationSamples(float sampleRate) {
    const float samples = sampleRate * kClipSeconds;
    constexpr float kInt64Limit = 9223372036854775808.0f;  // 2^63, exact in float
    if (!(samples > -kInt64Limit && samples < kInt64Limit)) return 0;
    return static_cast<int64_t>(samples);
}

}  // namespace

int32_t HandleClipInfo(ClipInfoRecord& record) {
    auto* copy = new ToneSettings(kDefaultToneSettings);
    if (const ToneSettings* stored = record.storedSettings; stored != nullptr) {
        std::memcpy(copy, stored, sizeof *copy);
    } else {
        copy->sampleRate = record.audioSampleRate;
    }
    copy->channelType = ChannelTypeForCount(copy->channelCount);

    record.privateSettings = copy;
    record.fixedAt0 = 1;
    record.fixedAt1 = 1;
    record.fixedAt12 = 24;
    record.fixedAt22 = 5;
    record.fixedAt31 = 1;
    record.fixedAt32 = 2;
    record.fixedAt182 = 6;
    record.audioChannelCount = copy->channelCount;
    record.audioSampleRate = copy->sampleRate;
    record.audioDuration = ClipDurationSamples(copy->sampleRate);
    return status::kDone;
}
