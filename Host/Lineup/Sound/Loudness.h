#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Base/StreamFormat.h"

namespace barsandtone::lineup {

// The integrated loudness (LUFS, libebur128's gated measure) of interleaved
// float frames, each channel weighted by the name the layout gives it, the LFE
// left out. A sample that is no number counts as silence, as it does
// everywhere in the analysis.
class LoudnessMeter {
  public:
    LoudnessMeter(StreamFormat format, const std::vector<std::string>& channelNames);
    ~LoudnessMeter();
    LoudnessMeter(const LoudnessMeter&) = delete;
    LoudnessMeter& operator=(const LoudnessMeter&) = delete;

    void Add(std::span<const float> interleaved);
    // Frames that take the meter's filter and window to where they would be
    // had it measured all that came before, without measuring them: the
    // stretch before a segment of the stream it measures.
    void RunUp(std::span<const float> interleaved);
    // Empty when nothing loud enough to gate was heard.
    std::optional<double> Loudness() const;
    // The gating blocks of all of `meters` gated together, as one meter that
    // had measured them all would gate them.
    static std::optional<double> Loudness(std::span<const LoudnessMeter* const> meters);

  private:
    struct State;
    std::unique_ptr<State> mState;
};

// The integrated loudness of a stream measured by `parts` libebur128 meters,
// each of which may run on a thread of its own. The stream is cut into
// segments of `segmentSteps` gating steps (libebur128's 100 ms), dealt to the
// meters in turn. Each meter is given every frame: it measures the 400 ms
// gating blocks that end in its own segments, and runs up to each over the
// `kRunUpSteps` steps before it without measuring them. Gated together, the
// meters' blocks are then those of one meter over the whole stream, each
// once, to within the rounding of doubles. (The channels cannot be split
// instead: libebur128 gates blocks summed over the channels, and gives no
// block's sum but through the momentary loudness.) A segment's first block
// reaches back 300 ms; the 200 ms before that let a fresh filter's start die
// away (some 40 of its 4 ms time constants). A run-up of 300 ms alone would
// leave that start in the first block: a few thousandths of a LU on most
// material, but a DC offset alone would put a block at about -24 LUFS.
class SplitLoudness {
  public:
    static constexpr std::size_t kRunUpSteps = 5;
    static constexpr std::size_t kSegmentSteps = 30;

    SplitLoudness(StreamFormat format, const std::vector<std::string>& channelNames, int parts,
                  std::size_t segmentSteps = kSegmentSteps);
    ~SplitLoudness();
    SplitLoudness(const SplitLoudness&) = delete;
    SplitLoudness& operator=(const SplitLoudness&) = delete;

    // `steps` gating steps of `format`, in frames.
    static std::size_t SegmentFrames(StreamFormat format, std::size_t steps = kSegmentSteps);

    // The stream's next frames for meter `part`: each part is given every
    // frame of the stream, in order; different parts may be given theirs on
    // different threads at once.
    void Add(int part, std::span<const float> interleaved);
    // Once every part has been given the whole stream.
    std::optional<double> Loudness() const;

  private:
    struct Part;
    std::size_t mChannels;
    std::size_t mSegment, mRunUp;  // frames
    std::vector<std::unique_ptr<Part>> mParts;
};

}  // namespace barsandtone::lineup
