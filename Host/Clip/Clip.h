#pragma once

#include <cstdint>

#include "HostKit/Importer.h"
#include "ToneSettings.h"

namespace barsandtone::clip {

// One clip as a host holds it: the settings record it stores with the clip and
// what DescribeClip told about the clip's audio. The private settings copy
// that DescribeClip hands over goes back through ReleaseSettingsCopy when the
// clip is destroyed. [one thread]
class Clip {
  public:
    // Raises HostError when the module does not describe the clip.
    Clip(const hostkit::Importer& importer, const ToneSettings& stored);
    ~Clip();
    Clip(const Clip&) = delete;
    Clip& operator=(const Clip&) = delete;

    // The record the host stores, passed back with every request.
    const ToneSettings* Stored() const { return &mStored; }
    // The module's private copy, passed with every request beside the stored record.
    const ToneSettings* PrivateCopy() const { return mPrivateCopy; }

    float SampleRate() const { return mSampleRate; }
    int32_t ChannelCount() const { return mChannelCount; }
    int64_t DurationSamples() const { return mDurationSamples; }

  private:
    const hostkit::Importer& mImporter;
    ToneSettings mStored;
    ToneSettings* mPrivateCopy = nullptr;
    float mSampleRate = 0.0f;
    int32_t mChannelCount = 0;
    int64_t mDurationSamples = 0;
};

// Raises HostError unless the module describes the clip with the sample rate
// and channel count that the host set in its settings.
void RequireClipAsAsked(const Clip& clip, float sampleRate, int32_t channelCount);

}  // namespace barsandtone::clip
