#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Lineup/SampleSource.h"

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
    // Empty when nothing loud enough to gate was heard.
    std::optional<double> Loudness() const;

  private:
    struct State;
    std::unique_ptr<State> mState;
};

// The loudness of the pass that measures the whole recording, when someone
// other than the analysis measures it over the same samples: everything the
// sample source gave since its last Rewind, to its end.
class ILoudness {
  public:
    virtual ~ILoudness() = default;
    virtual std::optional<double> Loudness() = 0;
};

}  // namespace barsandtone::lineup
