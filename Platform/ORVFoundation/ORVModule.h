#pragma once

#include <atomic>
#include <cstdint>

#include "ORVFoundation/ObjectPtr.h"
#include "PlatformExport.h"

namespace ORV {

// The foundation library's record of one loaded plug-in module. A plug-in
// creates it once at load time and releases it at unload.
class PLATFORM_API Module {
  public:
    // Creates the module object for the module with this instance handle and
    // stores it in moduleObject, which then holds the only reference. Returns 0.
    static int32_t Create(void* instance, ObjectPtr<Module, AtomicValue>& moduleObject);

    void AddRef() noexcept;
    void Release() noexcept;
    void* Instance() const noexcept { return mInstance; }

    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

  private:
    explicit Module(void* instance);
    ~Module();

    void* mInstance;
    std::atomic<int32_t> mRefCount{0};
};

}  // namespace ORV
