/*
 * Measures integrated loudness with libebur128: construction gives each channel its weighting
 * role, Add feeds interleaved samples, and Loudness reads the gated result so far. If the meter
 * could not be created, Add does nothing and Loudness returns no value.
 */
#include "Lineup/Loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace barsandtone::lineup {
namespace {

int LoudnessChannel(const std::string& name) {
    if (name == "L") return EBUR128_LEFT;
    if (name == "R") return EBUR128_RIGHT;
    if (name == "C") return EBUR128_CENTER;
    // The low-frequency channel is left out of the sum, as BS.1770 prescribes.
    if (name == "LFE") return EBUR128_UNUSED;
    if (name == "Ls") return EBUR128_LEFT_SURROUND;
    if (name == "Rs") return EBUR128_RIGHT_SURROUND;
    return EBUR128_LEFT;  // any other channel counts once, as a front channel does
}

// False for NaN, which fails every comparison, and for both infinities, which exceed the largest
// float.
bool IsNumber(float x) {
    return std::fabs(x) <= std::numeric_limits<float>::max();
}

}  // namespace

struct LoudnessMeter::State {
    ebur128_state* meter;
    std::size_t channels;
    std::vector<float> clean;
};

LoudnessMeter::LoudnessMeter(StreamFormat format, const std::vector<std::string>& channelNames)
    : mState(new State{
          ebur128_init(static_cast<unsigned>(format.channelCount),
                       static_cast<unsigned long>(std::lround(format.sampleRate)), EBUR128_MODE_I),
          static_cast<std::size_t>(format.channelCount),
          {}}) {
    if (!mState->meter) return;
    for (std::size_t c = 0; c < mState->channels; ++c) {
        // A channel without a name gets the empty string and so counts as a front channel.
        const std::string name = c < channelNames.size() ? channelNames[c] : "";
        ebur128_set_channel(mState->meter, static_cast<unsigned>(c), LoudnessChannel(name));
    }
}

LoudnessMeter::~LoudnessMeter() {
    if (mState->meter) ebur128_destroy(&mState->meter);
}

void LoudnessMeter::Add(std::span<const float> interleaved) {
    State& s = *mState;
    if (!s.meter || s.channels == 0) return;
    // Samples after the last whole frame are dropped, not kept for the next call: 7 samples in
    // stereo give 3 frames.
    const std::size_t frames = interleaved.size() / s.channels;
    const std::span<const float> whole = interleaved.first(frames * s.channels);
    if (std::all_of(whole.begin(), whole.end(), IsNumber)) {
        ebur128_add_frames_float(s.meter, whole.data(), frames);
        return;
    }
    // A NaN would stay in the meter's recursive filters and spoil later blocks. Zeros in its place
    // keep the frame count, and so the timing, unchanged.
    s.clean.resize(whole.size());
    std::transform(whole.begin(), whole.end(), s.clean.begin(),
                   [](float x) { return IsNumber(x) ? x : 0.0f; });
    ebur128_add_frames_float(s.meter, s.clean.data(), frames);
}

std::optional<double> LoudnessMeter::Loudness() const {
    double lufs = 0.0;
    // The library reports minus infinity when no block passes the gate, as with silence, and that
    // becomes no value.
    if (mState->meter && ebur128_loudness_global(mState->meter, &lufs) == EBUR128_SUCCESS &&
        std::isfinite(lufs))
        return lufs;
    return std::nullopt;
}

}  // namespace barsandtone::lineup
