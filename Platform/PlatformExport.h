#pragma once

// Marks what a host library exports. On Linux the module is built with hidden
// visibility, so the host libraries' classes must say so explicitly: their type
// information then lives once, in the library, and an exception thrown in one
// module is caught by type in another. MinGW exports a DLL's symbols by itself.
#if defined(_WIN32)
#define PLATFORM_API
#else
#define PLATFORM_API __attribute__((visibility("default")))
#endif
