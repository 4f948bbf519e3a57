#pragma once

#include <cstdint>

#if defined(_WIN32)
#define BARSANDTONE_EXPORT
#else
#define BARSANDTONE_EXPORT __attribute__((visibility("default")))
#endif

// The module's one export: every host request arrives here as a selector and
// two selector-specific arguments, and the handler's status goes back
// unchanged. [any thread, several at once; EditSettings on the UI thread]
extern "C" BARSANDTONE_EXPORT int32_t xImportEntry(int32_t selector, void* standardParams,
                                                   intptr_t param1, intptr_t param2);
