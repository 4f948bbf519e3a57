#pragma once

namespace barsandtone::app {

// `--version`: prints the program's own version, then the version fields of
// the module file beside it, read from its property list without running it.
// Raises HostError when the module file cannot be read.
int PrintVersions();

}  // namespace barsandtone::app
