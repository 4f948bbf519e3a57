#pragma once

namespace barsandtone {

// Turns SIGINT, SIGTERM, SIGHUP (the terminal closed) and SIGPIPE (a reader
// went away) into a request to stop: long work checks for it between module
// requests or between the blocks of a recording it reads, and so does the
// commit of the output files, and raises Interrupted, so that the files staged
// so far vanish on the way out.
void CatchInterruptions();

// Raises Interrupted, naming the signal, once an interruption has arrived.
void StopIfInterrupted();

}  // namespace barsandtone
