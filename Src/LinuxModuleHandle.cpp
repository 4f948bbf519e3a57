/*
 * Asks the loader which module contains this function's own address.
 */
#include <dlfcn.h>

#include "ModuleHandle.h"

void* ThisModuleHandle() {
    Dl_info info{};
    dladdr(reinterpret_cast<void*>(&ThisModuleHandle), &info);
    return info.dli_fbase;
}
