#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "Base/CodePicture.h"
#include "Lineup/Picture/SectionFinder.h"
#include "Media/VideoFrames.h"

namespace barsandtone::verify {

// What one frame looked at shows, as every picture check needs it.
struct FrameSeen {
    lineup::FrameLook look;  // for the section finder
    double meanLuma = 0.0;   // for the sync frame's flash
    int bits = 8;
};

// The frames of a video stream that the checks look at, each decoded once
// however many checks look at it: only what each check needs of it is kept,
// and the picture itself while it is the last decoded. [one thread]
class LookedAtFrames {
  public:
    explicit LookedAtFrames(media::VideoFrames& frames) : mFrames(frames) {}

    const media::VideoStreamInfo& Info() const { return mFrames.Info(); }
    // Frame `index`, decoded the first time it is asked for; null past the
    // end. Raises what VideoFrames::Frame raises.
    const FrameSeen* At(int64_t index);
    // The picture of frame `index` when it is the one At decoded last, else
    // null.
    const CodePicture* LastPicture(int64_t index) const;
    int64_t DecodedFrames() const { return mFrames.DecodedFrames(); }

  private:
    media::VideoFrames& mFrames;
    std::map<int64_t, std::optional<FrameSeen>> mSeen;
    std::optional<int64_t> mLastIndex;
    CodePicture mLast;
};

}  // namespace barsandtone::verify
