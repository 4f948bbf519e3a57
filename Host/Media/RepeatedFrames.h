#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "Base/ClipPictures.h"
#include "Media/Picture422.h"
#include "Media/YCbCrEncoding.h"

namespace barsandtone::media {

// The 4:2:2 picture of each frame a source plays (Picture422FromFrame),
// converted again only when the frame's pixels, size, format or matrix differ
// from the frame before: a still clip's frames are all alike, and the
// conversion costs many times what drawing the frame does. [one thread]
class RepeatedFrames {
  public:
    // Valid until the next call. `repeats`, when given, tells whether it is
    // the picture of the frame before. Raises MediaError as
    // Picture422FromFrame does.
    const Picture422& PictureOf(const FramePixels& frame, YCbCrMatrix matrix,
                                bool* repeats = nullptr);

  private:
    bool SameAsLast(const FramePixels& frame, YCbCrMatrix matrix) const;

    std::optional<Picture422> mPicture;
    std::vector<std::byte> mLastPixels;  // the lines of the last frame, without padding
    uint32_t mLastFormat = 0;
    YCbCrMatrix mLastMatrix = YCbCrMatrix::kBt601;
};

}  // namespace barsandtone::media
