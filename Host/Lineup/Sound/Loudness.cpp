/*
 * Measures a recording's integrated loudness through libebur128, either with one meter or split
 * over several parts whose results are gated together. In the split, every part is given the whole
 * stream from its first frame and measures only its own segments, which go round the parts in
 * turn. Just before each of its segments a part runs the preceding frames through its filter
 * without counting them. The final figure draws on the gating blocks of all parts, so it is asked
 * for once each part has had the stream to its end.
 */
#include "Lineup/Sound/Loudness.h"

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
    if (name == "LFE") return EBUR128_UNUSED;
    if (name == "Ls") return EBUR128_LEFT_SURROUND;
    if (name == "Rs") return EBUR128_RIGHT_SURROUND;
    return EBUR128_LEFT;  // any other channel counts once, as a front channel does
}

// False for NaN, which fails any comparison, and for both infinities.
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
        // A channel beyond the end of the names gets an empty one and so counts as a front
        // channel.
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
    // Samples after the last whole frame are left out.
    const std::size_t frames = interleaved.size() / s.channels;
    const std::span<const float> whole = interleaved.first(frames * s.channels);
    if (std::all_of(whole.begin(), whole.end(), IsNumber)) {
        ebur128_add_frames_float(s.meter, whole.data(), frames);
        return;
    }
    // A single NaN or infinity would stay in the filter's feedback and spoil all that follows, so
    // such samples go in as silence. The buffer is kept between calls.
    s.clean.resize(whole.size());
    std::transform(whole.begin(), whole.end(), s.clean.begin(),
                   [](float x) { return IsNumber(x) ? x : 0.0f; });
    ebur128_add_frames_float(s.meter, s.clean.data(), frames);
}

void LoudnessMeter::RunUp(std::span<const float> interleaved) {
    if (!mState->meter) return;
    // libebur128 has no call for this, but reads its state's mode on each
    // call and adds the 100 ms gating blocks only in the integrated mode; the
    // momentary mode runs the same filter into the same 400 ms window without
    // adding any. The split's tests hold it to one meter's loudness.
    mState->meter->mode = EBUR128_MODE_M;
    Add(interleaved);
    mState->meter->mode = EBUR128_MODE_I;
}

std::optional<double> LoudnessMeter::Loudness() const {
    const LoudnessMeter* self = this;
    return Loudness(std::span(&self, 1));
}

std::optional<double> LoudnessMeter::Loudness(std::span<const LoudnessMeter* const> meters) {
    std::vector<ebur128_state*> states;
    for (const LoudnessMeter* meter : meters)
        if (meter->mState->meter) states.push_back(meter->mState->meter);
    // The blocks of all meters are gated as one set; averaging each meter's own loudness would
    // apply a different relative gate to each. With no block above the gate libebur128 gives minus
    // infinity, answered here as empty.
    double lufs = 0.0;
    if (!states.empty() &&
        ebur128_loudness_global_multiple(states.data(), states.size(), &lufs) == EBUR128_SUCCESS &&
        std::isfinite(lufs))
        return lufs;
    return std::nullopt;
}

struct SplitLoudness::Part {
    Part(StreamFormat format, const std::vector<std::string>& channelNames)
        : meter(format, channelNames) {}
    LoudnessMeter meter;
    std::size_t at = 0;  // frames of the stream given to it so far
};

// A segment is at least as long as the run-up, so a run-up never reaches back past the segment
// before it.
SplitLoudness::SplitLoudness(StreamFormat format, const std::vector<std::string>& channelNames,
                             int parts, std::size_t segmentSteps)
    : mChannels(static_cast<std::size_t>(std::max(1, format.channelCount))),
      mSegment(SegmentFrames(format, std::max(segmentSteps, kRunUpSteps))),
      mRunUp(SegmentFrames(format, kRunUpSteps)) {
    for (int p = 0; p < std::max(1, parts); ++p)
        mParts.push_back(std::make_unique<Part>(format, channelNames));
}

// Whole steps keep the parts' gating blocks on the grid a single meter would use. At 44100 Hz a
// step is 44105 / 10 = 4410 frames.
std::size_t SplitLoudness::SegmentFrames(StreamFormat format, std::size_t steps) {
    // libebur128's gating step, rounded as it rounds it; a frame at least for
    // a rate it refuses, which no meter then measures.
    return steps *
           static_cast<std::size_t>(std::max(1L, (std::lround(format.sampleRate) + 5) / 10));
}

SplitLoudness::~SplitLoudness() = default;

// Changes only the given part's state. With two parts, segments of 100 frames and a run-up of 40,
// part 1 given frames 0 to 150 skips to 60, runs up over 60 to 100 and measures 100 to 150.
void SplitLoudness::Add(int part, std::span<const float> interleaved) {
    Part& p = *mParts[static_cast<std::size_t>(part)];
    const std::size_t first = p.at;
    const std::size_t end = first + interleaved.size() / mChannels;
    const auto own = [&](std::size_t frame) {
        return (frame / mSegment) % mParts.size() == static_cast<std::size_t>(part);
    };
    const auto frames = [&](std::size_t from, std::size_t to) {
        return interleaved.subspan((from - first) * mChannels, (to - from) * mChannels);
    };
    for (std::size_t at = first; at < end;) {
        const std::size_t next = (at / mSegment + 1) * mSegment;
        const std::size_t to = std::min(end, next);
        if (own(at)) {
            p.meter.Add(frames(at, to));
        } else if (own(next) && at >= next - mRunUp) {
            p.meter.RunUp(frames(at, to));
        } else if (own(next)) {
            // Stops at the block's end when the run-up begins in a later block.
            at = std::min(end, next - mRunUp);
            continue;
        }
        at = to;
    }
    // Skipped frames count too, as segments are found by position in the stream.
    p.at = end;
}

std::optional<double> SplitLoudness::Loudness() const {
    std::vector<const LoudnessMeter*> meters;
    for (const auto& part : mParts) meters.push_back(&part->meter);
    return LoudnessMeter::Loudness(meters);
}

}  // namespace barsandtone::lineup
