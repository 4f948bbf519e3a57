#include "Base/Interruption.h"

#include <csignal>

#include "Base/HostErrors.h"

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
    // Writes under way finish; the render stops at its next request. No call
    // can block for ever meanwhile: the host reads and writes no pipe or
    // device by a name the user gives (verify opens its file without waiting
    // and refuses those).
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaction(signal, &action, nullptr);
}

void StopIfInterrupted() {
    if (gInterrupted != 0) throw Interrupted(gInterrupted);
}

}  // namespace barsandtone
