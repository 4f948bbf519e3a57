#include "kelmediatypes/TickTime.h"

namespace kelmediatypes {

int64_t TickTime::ToFrame64(FrameRate rate) const noexcept {
    const int64_t divisor = rate.TicksPerFrame();
    if (divisor == 0) return 0;
    // The one quotient that does not fit wraps like the rest of the arithmetic.
    if (divisor == -1) return Wrap(0u - static_cast<uint64_t>(mTicks));
    int64_t quotient = mTicks / divisor;
    const bool inexact = quotient * divisor != mTicks;
    if (inexact && ((mTicks < 0) != (divisor < 0))) --quotient;
    return quotient;
}

}  // namespace kelmediatypes
