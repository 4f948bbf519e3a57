#include <windows.h>

#include "ModuleHandle.h"

namespace {
// From an address inside the module, without taking a reference that would
// need releasing: flags 6.
constexpr DWORD kLookupFlags =
    GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
static_assert(kLookupFlags == 6);
}  // namespace

void* ThisModuleHandle() {
    HMODULE module = nullptr;
    GetModuleHandleExW(kLookupFlags, reinterpret_cast<LPCWSTR>(&ThisModuleHandle), &module);
    return module;
}
