#pragma once

namespace barsandtone::lineup {

// What the line-up has each file channel do, as far as the measurement has
// placed it so far.
class IChannelExpectation {
  public:
    enum class Expect {
        kNothing,  // no judgement: near an edge, a tone the chain need not pass, no channel
        kSound,
        kSilence,
    };

    virtual ~IChannelExpectation() = default;
    // What `channel` does at a sample position; for kSound and kSilence, sets
    // `amplitude` to the peak of the tone it sounds there or would sound (0
    // where no level is known).
    virtual Expect Expected(int channel, double position, double& amplitude) const = 0;
};

}  // namespace barsandtone::lineup
