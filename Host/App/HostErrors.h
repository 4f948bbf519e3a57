#pragma once

#include <stdexcept>
#include <string>

namespace barsandtone {

// The program's exit codes.
enum ExitCode : int {
    kExitSuccess = 0,
    kExitFailure = 1,      // the module, a library or the file system could not do what was asked
    kExitBadUsage = 2,     // the command line asks for something that cannot be done
    kExitCheckFailed = 3,  // a command that checks a file found it wanting (verify's "fail")
};

// An interruption by signal N exits 128 + N, as the shells report it: 130 for
// SIGINT, 143 SIGTERM, 129 SIGHUP, 141 SIGPIPE.
constexpr int ExitCodeForSignal(int signal) {
    return 128 + signal;
}

// A command line that names an unknown option, a value out of range, or a
// choice the clip cannot take. Reported with the command's usage hint.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A request that the module, a library or the file system could not carry out.
class HostError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The user interrupted the work (SIGINT or SIGTERM); whatever was staged has
// been removed on the way out.
class Interrupted : public HostError {
  public:
    explicit Interrupted(int signal)
        : HostError("interrupted; no file was written"), mSignal(signal) {}

    int Signal() const { return mSignal; }

  private:
    int mSignal;
};

}  // namespace barsandtone
