#pragma once

namespace barsandtone::lineup {

// Below a sine's at -60 dBFS a channel is silent: by its mean square over a
// stretch, or by the peak of a sample or a fitted tone.
constexpr double kQuietMeanSquare = 0.5e-6;
constexpr float kQuietPeak = 1e-3f;

}  // namespace barsandtone::lineup
