#pragma once

#include "PlatformExport.h"

namespace kelcore::debug {

// Shows the host's report of a broken contract: the failed condition, where it
// is in the source, and in which function. Answers whether the user asked to
// break into the debugger. [any thread]
PLATFORM_API bool BreakAfterContractDialog(const char* condition, const char* file,
                                           const char* function, int line);

// Whether a debugger is attached to this process now. [any thread]
PLATFORM_API bool IsDebuggerAttached();

// Stops in the attached debugger. [any thread]
PLATFORM_API void BreakIntoDebugger();

}  // namespace kelcore::debug
