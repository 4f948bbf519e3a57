#pragma once

#include "InfoOptions.h"

namespace barsandtone {

// `info`: prints what the module's description resources say about it, then
// what the module itself answers about its clip type, pixel formats and flags.
void RunInfo(const InfoOptions& options);

}  // namespace barsandtone
