/*
 * Answers repeated requests for a frame from a map, decoding it only on the first.
 */
#include "Verify/LookedAtFrames.h"

#include "Lineup/Picture/Flash.h"

namespace barsandtone::verify {

const FrameSeen* LookedAtFrames::At(int64_t index) {
    // The entry stays empty when no frame comes, so later calls return null without decoding.
    auto [at, added] = mSeen.try_emplace(index);
    if (added) {
        if (std::optional<CodePicture> picture = mFrames.Frame(index)) {
            at->second =
                FrameSeen{lineup::LookAt(*picture), lineup::MeanLuma(*picture), picture->bits};
            // Moved only after LookAt and MeanLuma have read it.
            mLast = std::move(*picture);
            mLastIndex = index;
        }
    }
    return at->second ? &*at->second : nullptr;
}

const CodePicture* LookedAtFrames::LastPicture(int64_t index) const {
    return mLastIndex == index ? &mLast : nullptr;
}

}  // namespace barsandtone::verify
