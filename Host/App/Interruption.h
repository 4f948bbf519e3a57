#pragma once

namespace barsandtone {

// Turns SIGINT and SIGTERM into a request to stop: long work checks for it
// between module requests and raises Interrupted, so that the files staged so
// far are removed on the way out instead of being left behind.
void CatchInterruptions();

// Raises Interrupted, naming the signal, once an interruption has arrived.
void StopIfInterrupted();

}  // namespace barsandtone
