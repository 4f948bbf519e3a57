/*
 * Has the module describe a stored settings record and keeps the answer, so that later requests
 * can pass the stored record and the module's private copy together. The constructor takes over
 * the private copy and the destructor returns it through the same importer, which must therefore
 * outlive the clip.
 */
#include "Clip/Clip.h"

#include <cmath>
#include <string>

#include "Base/HostErrors.h"
#include "Base/NumberText.h"
#include "Clip/ModuleStatus.h"

namespace barsandtone::clip {

Clip::Clip(const hostkit::Importer& importer, const ToneSettings& stored)
    : mImporter(importer), mStored(stored) {
    ClipInfoRecord record{};
    record.storedSettings = &mStored;
    record.audioSampleRate = stored.sampleRate;
    RequireDone("DescribeClip", importer.DescribeClip(record));
    mPrivateCopy = record.privateSettings;
    mSampleRate = record.audioSampleRate;
    mChannelCount = record.audioChannelCount;
    mDurationSamples = record.audioDuration;
    // The range test is negated so that a NaN rate fails it too; 44100.5 Hz fails because it is
    // not whole.
    if (!(mSampleRate >= 1.0f && mSampleRate <= 1e7f) || std::trunc(mSampleRate) != mSampleRate ||
        mChannelCount < 1 || mChannelCount > 32 || mDurationSamples < 0) {
        // No destructor runs for an object whose constructor throws, so the copy has to go back
        // here.
        importer.ReleaseSettingsCopy(mPrivateCopy);
        throw HostError(
            "the module describes a clip this host cannot keep: " + std::to_string(mChannelCount) +
            " channels at " + ShortestText(mSampleRate) + " Hz");
    }
}

Clip::~Clip() {
    mImporter.ReleaseSettingsCopy(mPrivateCopy);
}

void RequireClipAsAsked(const Clip& clip, float sampleRate, int32_t channelCount) {
    if (clip.SampleRate() != sampleRate || clip.ChannelCount() != channelCount) {
        throw HostError("the module describes a clip of " + std::to_string(clip.ChannelCount()) +
                        " channels at " + ShortestText(clip.SampleRate()) + " Hz, not the " +
                        std::to_string(channelCount) + " channels at " + ShortestText(sampleRate) +
                        " Hz that the host set");
    }
}

}  // namespace barsandtone::clip
