#include "ModuleEntry.h"

#include "ORVFoundation/ORVModule.h"

namespace {
// The module-wide state: written once at process attach, before any request
// can arrive; released by static destruction at unload.
constinit ORV::ObjectPtr<ORV::Module, ORV::AtomicValue> moduleObject;
}  // namespace

int ModuleEntry(void* instance, uint32_t reason, void* /*reserved*/) {
    if (reason == kProcessAttach) ORV::Module::Create(instance, moduleObject);
    return 1;
}
