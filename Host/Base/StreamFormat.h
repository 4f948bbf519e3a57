#pragma once

namespace barsandtone {

// What a stream of interleaved sample frames is: its rate and its channels.
struct StreamFormat {
    double sampleRate = 0.0;
    int channelCount = 0;
};

}  // namespace barsandtone
