#pragma once

#include <cstddef>
#include <span>

#include "Base/StreamFormat.h"

namespace barsandtone::lineup {

// Where the analysis takes its samples from: interleaved 32-bit float frames,
// read front to back in blocks, and read again from the start when asked.
class ISampleSource {
  public:
    virtual ~ISampleSource() = default;
    virtual StreamFormat Format() const = 0;
    // Fills the front of `interleaved` with whole frames; answers how many
    // frames it wrote, 0 at the end.
    virtual std::size_t Read(std::span<float> interleaved) = 0;
    // The next Read starts again at the first frame.
    virtual void Rewind() = 0;
};

}  // namespace barsandtone::lineup
