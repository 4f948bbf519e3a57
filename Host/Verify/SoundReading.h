#pragma once

#include <cstddef>
#include <functional>
#include <span>

namespace barsandtone::verify {

// Where a reading takes its frames from: fills the front of the span with
// whole interleaved frames and answers how many, 0 at the end. [reader thread]
using BlockReader = std::function<std::size_t(std::span<float>)>;
// What a reading hands its blocks to: every block, in order. [a thread of its own]
using BlockTaker = std::function<void(std::span<const float>)>;

// The frames of a block the reader is asked to fill.
constexpr std::size_t kReadingBlockFrames = 16384;

// Reads `channels`-channel frames through `read` once, from the first to the
// end, and hands each block to every one of `takers`: each on a thread of its
// own beside the reader's, or all in turn on the calling thread where
// `oneThread`. The blocks in flight sit in a ring of `slots` blocks, so that
// memory stays the same for any length of recording. Returns once all have
// seen the last block; the first failure, the reader's or a taker's, reaches
// the caller once all have stopped, each at its next block.
void ReadOnce(const BlockReader& read, int channels, std::span<const BlockTaker> takers,
              bool oneThread, std::size_t slots = 8);

}  // namespace barsandtone::verify
