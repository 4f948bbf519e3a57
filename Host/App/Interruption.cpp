#include "Interruption.h"

#include <csignal>

#include "HostErrors.h"

namespace barsandtone {
namespace {

volatile std::sig_atomic_t gInterrupted = 0;

extern "C" void OnInterruption(int signal) {
    gInterrupted = signal;
}

}  // namespace

void CatchInterruptions() {
    struct sigaction action {};
    action.sa_handler = OnInterruption;
    // Writes under way finish; the render stops at its next request.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void StopIfInterrupted() {
    if (gInterrupted != 0) throw Interrupted(gInterrupted);
}

}  // namespace barsandtone
