#pragma once

#include <cstdint>

// Reasons of the library-entry notification, as the operating system numbers them.
inline constexpr uint32_t kProcessDetach = 0;
inline constexpr uint32_t kProcessAttach = 1;
inline constexpr uint32_t kThreadAttach = 2;
inline constexpr uint32_t kThreadDetach = 3;

// The module's library-entry routine: on process attach it creates the
// foundation library's module object for this instance; it answers TRUE (1)
// for every reason. Windows calls it through DllMain; on Linux the module's
// load and unload hooks call it. [loader thread, before and after all requests]
int ModuleEntry(void* instance, uint32_t reason, void* reserved);
