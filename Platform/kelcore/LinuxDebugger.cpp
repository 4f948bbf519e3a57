/*
 * Detects a tracer through /proc and stops in it with a signal.
 */
#include <csignal>
#include <fstream>
#include <string>

#include "kelcore/Debug.h"

namespace kelcore::debug {

bool IsDebuggerAttached() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The field holds the tracer's process id, 0 when there is none.
        if (line.starts_with("TracerPid:")) return std::stol(line.substr(10)) != 0;
    }
    return false;
}

void BreakIntoDebugger() {
    std::raise(SIGTRAP);
}

}  // namespace kelcore::debug
