#pragma once

#include <optional>

#include "Base/ClipPictures.h"
#include "Media/Picture422.h"
#include "Media/StripeThreads.h"
#include "Media/YCbCrEncoding.h"

namespace barsandtone::media {

// The 4:2:2 picture of each frame a source plays (Picture422FromFrame), kept
// from one frame to the next and changed only where the new frame's codes
// differ: a still clip's frames are all alike, and an encoder sees only the
// picture. A large frame is read in stripes of lines at once. [one thread,
// besides its own]
class RepeatedFrames {
  public:
    // Valid until the next call. `repeats`, when given, tells whether it is
    // the picture of the frame before, code for code. Raises MediaError as
    // Picture422FromFrame does.
    const Picture422& PictureOf(const FramePixels& frame, YCbCrMatrix matrix,
                                bool* repeats = nullptr);

  private:
    std::optional<Picture422> mPicture;
    std::optional<StripeThreads> mStripes;  // for frames of the picture's size
};

}  // namespace barsandtone::media
