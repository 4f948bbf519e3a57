#pragma once

#include <stdexcept>
#include <string>

namespace barsandtone {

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

// The user interrupted the work (SIGINT, SIGTERM, SIGHUP or SIGPIPE); whatever
// was staged is removed on the way out.
class Interrupted : public HostError {
  public:
    explicit Interrupted(int signal) : HostError("interrupted"), mSignal(signal) {}

    int Signal() const { return mSignal; }

  private:
    int mSignal;
};

}  // namespace barsandtone
