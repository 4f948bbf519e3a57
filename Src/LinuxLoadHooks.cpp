// Linux has no library-entry notification: the loader's init and fini hooks
// deliver process attach and detach to the same routine that DllMain calls on
// Windows. The instance handle is the module's load address.

#include <dlfcn.h>

#include "ModuleEntry.h"

namespace {

void* ModuleInstance() {
    Dl_info info{};
    dladdr(reinterpret_cast<void*>(&ModuleInstance), &info);
    return info.dli_fbase;
}

__attribute__((constructor)) void OnModuleLoad() {
    ModuleEntry(ModuleInstance(), kProcessAttach, nullptr);
}

__attribute__((destructor)) void OnModuleUnload() {
    ModuleEntry(ModuleInstance(), kProcessDetach, nullptr);
}

}  // namespace
