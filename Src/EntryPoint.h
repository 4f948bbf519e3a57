/*
 * Declares the selector-driven entry point under an unmangled C name.
 */
#pragma once

#include "ImportEntry.h"

#if defined(_WIN32)
#define BARSANDTONE_EXPORT
#else
// Keeps the symbol exported even under -fvisibility=hidden.
#define BARSANDTONE_EXPORT __attribute__((visibility("default")))
#endif

// The module's one export.
extern "C" BARSANDTONE_EXPORT ImportEntryFunction xImportEntry;
