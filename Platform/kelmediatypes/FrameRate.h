#pragma once

#include <cstdint>
#include <limits>

namespace kelmediatypes {

// Media time runs at this many ticks per second; every common frame and sample
// rate divides it.
inline constexpr int64_t kTicksPerSecond = 254016000000;

// The length of one frame (or one audio sample) in ticks. The largest count
// stands for a rate of 0 Hz: no frames at all.
class FrameRate {
  public:
    static constexpr int64_t kNoRateTicks = std::numeric_limits<int64_t>::max();

    constexpr explicit FrameRate(int64_t ticksPerFrame) noexcept : mTicksPerFrame(ticksPerFrame) {}

    constexpr int64_t TicksPerFrame() const noexcept { return mTicksPerFrame; }

    friend constexpr bool operator==(FrameRate, FrameRate) noexcept = default;

  private:
    int64_t mTicksPerFrame;
};

inline constexpr FrameRate kFrameRate_None{FrameRate::kNoRateTicks};

}  // namespace kelmediatypes
