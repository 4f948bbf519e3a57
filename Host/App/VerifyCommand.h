#pragma once

#include "App/VerifyOptions.h"

namespace barsandtone::app {

// `verify`: reads the recording, prints its report on stdout (text or JSON)
// and answers the exit status of the verdict: kExitSuccess for pass,
// kExitCheckFailed for fail. Raises HostError when the file cannot be read.
int RunVerify(const VerifyOptions& options);

}  // namespace barsandtone::app
