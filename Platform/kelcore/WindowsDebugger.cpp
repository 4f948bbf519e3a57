/*
 * Forwards to Win32; DebugBreak raises a breakpoint exception in the calling thread.
 */
#include <windows.h>

#include "kelcore/Debug.h"

namespace kelcore::debug {

bool IsDebuggerAttached() {
    return IsDebuggerPresent() != FALSE;
}

void BreakIntoDebugger() {
    DebugBreak();
}

}  // namespace kelcore::debug
