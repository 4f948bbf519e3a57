#pragma once

#include <cstdint>

#include "PlatformExport.h"

// Host side of the foundation library: what the host (and its tests) may ask
// about the module objects that plug-ins created. Plug-ins never call these.
namespace ORV::host {

// How many module objects have been created since the process started.
PLATFORM_API int64_t CreatedModuleCount() noexcept;
// How many module objects exist now.
PLATFORM_API int64_t LiveModuleCount() noexcept;

}  // namespace ORV::host
