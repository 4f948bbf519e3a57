/*
 * Counts the references to each module object and keeps process-wide totals of objects created and
 * still alive, which the host reads.
 */
#include "ORVFoundation/ORVModule.h"

#include "ORVFoundation/ModuleRegistryHost.h"

namespace ORV {
namespace {
std::atomic<int64_t> gCreatedModules{0};
std::atomic<int64_t> gLiveModules{0};
}  // namespace

int32_t Module::Create(void* instance, ObjectPtr<Module, AtomicValue>& moduleObject) {
    // A new module's count is 0; the pointer stored here holds the first reference.
    moduleObject = ObjectPtr<Module, AtomicValue>(new Module(instance));
    gCreatedModules.fetch_add(1);
    return 0;
}

Module::Module(void* instance) : mInstance(instance) {
    gLiveModules.fetch_add(1);
}
Module::~Module() {
    gLiveModules.fetch_sub(1);
}

void Module::AddRef() noexcept {
    mRefCount.fetch_add(1, std::memory_order_relaxed);
}

void Module::Release() noexcept {
    // fetch_sub returns the count before the decrement, so 1 marks the last reference.
    // Acquire-release ordering makes other threads' earlier writes visible before the deletion.
    if (mRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

namespace host {
int64_t CreatedModuleCount() noexcept {
    return gCreatedModules.load();
}
int64_t LiveModuleCount() noexcept {
    return gLiveModules.load();
}
}  // namespace host

}  // namespace ORV
