// Linux has no library-entry notification: the loader's init and fini hooks
// deliver process attach and detach to the same routine that DllMain calls on
// Windows. The instance handle is the module's load address.

#include "ModuleEntry.h"
#include "ModuleHandle.h"

namespace {

__attribute__((constructor)) void OnModuleLoad() {
    ModuleEntry(ThisModuleHandle(), kProcessAttach, nullptr);
}

__attribute__((destructor)) void OnModuleUnload() {
    ModuleEntry(ThisModuleHandle(), kProcessDetach, nullptr);
}

}  // namespace
