#pragma once

#include <compare>
#include <cstdint>

#include "PlatformExport.h"
#include "kelmediatypes/FrameRate.h"

namespace kelmediatypes {

// A point or span of media time: one signed count of ticks (kTicksPerSecond a
// second). Sums, differences and products wrap modulo 2^64 instead of
// overflowing, so absurd positions stay defined.
class TickTime {
  public:
    constexpr TickTime() noexcept = default;
    constexpr explicit TickTime(int64_t ticks) noexcept : mTicks(ticks) {}

    constexpr int64_t Ticks() const noexcept { return mTicks; }

    constexpr TickTime operator+(TickTime other) const noexcept {
        return TickTime(Wrap(static_cast<uint64_t>(mTicks) + static_cast<uint64_t>(other.mTicks)));
    }
    constexpr TickTime operator-(TickTime other) const noexcept {
        return TickTime(Wrap(static_cast<uint64_t>(mTicks) - static_cast<uint64_t>(other.mTicks)));
    }
    friend constexpr auto operator<=>(TickTime, TickTime) noexcept = default;

    // The whole frames of the rate in this time, rounded toward minus infinity
    // for either sign, so a time minus its frames always lies in
    // [0, one frame). A rate of 0 ticks has no frames: 0.
    PLATFORM_API int64_t ToFrame64(FrameRate rate) const noexcept;

  private:
    static constexpr int64_t Wrap(uint64_t bits) noexcept { return static_cast<int64_t>(bits); }

    int64_t mTicks = 0;
};

inline constexpr TickTime kTime_Zero{};

// The time of `frames` frames of the rate, wrapping like the sums.
constexpr TickTime operator*(int64_t frames, FrameRate rate) noexcept {
    return TickTime(static_cast<int64_t>(static_cast<uint64_t>(frames) *
                                         static_cast<uint64_t>(rate.TicksPerFrame())));
}

}  // namespace kelmediatypes
