#pragma once

#include "App/InfoOptions.h"

namespace barsandtone::app {

// `info`: prints what the module's description resources say about it, then
// what the module itself answers about its clip type, pixel formats and flags;
// answers the exit status.
int RunInfo(const InfoOptions& options);

}  // namespace barsandtone::app
