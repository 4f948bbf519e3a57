#pragma once

#include <cstdint>
#include <functional>

namespace barsandtone {

// Told how far long work has come: `done` of `total` units (samples, frames).
// The command line draws it; the work only reports. Empty: nobody listens.
using ProgressReport = std::function<void(int64_t done, int64_t total)>;

}  // namespace barsandtone
