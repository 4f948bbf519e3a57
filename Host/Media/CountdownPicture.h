#pragma once

#include <cstdint>

#include "Media/Picture422.h"
#include "Media/YCbCrEncoding.h"

namespace barsandtone::media {

// A frame of the countdown: the numeral large in the middle of a ring, and a
// hand sweeping once round the ring each second from twelve o'clock, the
// swept part lighter; `intoSecond` is how far through its second the frame
// lies (0.0 on its first frame). Drawn in R′G′B′ within 0.0 to 1.0 and coded
// into `matrix`. Raises MediaError when cairo cannot draw.
Picture422 DrawCountdown(int64_t numeral, double intoSecond, int32_t width, int32_t height,
                         YCbCrMatrix matrix);

// The sync frame's flash: the whole frame white (R′G′B′ 1.0, luma 940),
// through the same coding.
Picture422 DrawFlash(int32_t width, int32_t height, YCbCrMatrix matrix);

}  // namespace barsandtone::media
