#pragma once

namespace barsandtone::app {

// The program's exit statuses.
enum ExitStatus : int {
    kExitSuccess = 0,
    kExitFailure = 1,      // the module, a library or the file system could not do what was asked
    kExitBadUsage = 2,     // the command line asks for something that cannot be done
    kExitCheckFailed = 3,  // a command that checks a file found it wanting (verify's "fail")
};

// An interruption by signal N exits 128 + N, as the shells report it: 130 for
// SIGINT, 143 SIGTERM, 129 SIGHUP, 141 SIGPIPE.
constexpr int ExitStatusForSignal(int signal) {
    return 128 + signal;
}

}  // namespace barsandtone::app
