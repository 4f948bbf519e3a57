// The library-entry routine that Windows calls, after the runtime has built the
// module's static objects, for every load and unload notification.

#include <windows.h>

#include "ModuleEntry.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    return ModuleEntry(instance, reason, reserved);
}
