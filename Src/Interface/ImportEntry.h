#pragma once

#include <cstdint>

// The one function an importer module exports: every host request arrives as
// a selector (ImportSelector) and two selector-specific arguments, and the
// handler's status goes back unchanged.
// [any thread, several at once; EditSettings on the UI thread]
using ImportEntryFunction = int32_t(int32_t selector, void* standardParams, intptr_t param1,
                                    intptr_t param2);

// The undecorated name a host resolves it by.
inline constexpr char kImportEntryName[] = "xImportEntry";
