#pragma once

#include <cstdint>
#include <string>

#include "Media/LeaderWriter.h"

namespace barsandtone::media {

// About how many bytes writing a leader of these streams takes at its peak,
// with `threads` video encoder threads (from the codec table's figures).
uint64_t MemoryNeeded(const LeaderStreams& streams, int32_t threads);

// The encoder threads FFmpeg would start on this machine: one per core and
// one more, at most 16.
int32_t AutomaticEncoderThreads();

// The memory the system can give this process now without swapping
// (MemAvailable); 0 when it cannot tell.
uint64_t AvailableMemory();

// Sets the streams' encoder threads to as many as FFmpeg would start, or
// fewer where the memory of that many is not available. Answers why the
// leader cannot be written in `availableBytes` even with one thread; empty
// when it can (and always when `availableBytes` is 0, unknown).
std::string FitToMemory(LeaderStreams& streams, uint64_t availableBytes);

}  // namespace barsandtone::media
