#include <windows.h>

#include <string>

#include "kelcore/ModuleResources.h"

namespace kelcore::utility {

namespace {

// Windows wants a terminated wide string; the host's string carries no terminator.
std::wstring Terminated(const UTF16String& text) { return std::wstring(text.begin(), text.end()); }

}  // namespace

bool GetBinaryFromModule(void* moduleHandle, const UTF16String& name, const UTF16String& type,
                         std::vector<char>& bytes) {
    bytes.clear();
    const auto module = static_cast<HMODULE>(moduleHandle);
    // FindResourceW compares string names and types without regard to case.
    const HRSRC resource =
        FindResourceW(module, Terminated(name).c_str(), Terminated(type).c_str());
    if (resource == nullptr) return false;
    const HGLOBAL loaded = LoadResource(module, resource);
    const DWORD size = SizeofResource(module, resource);
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr) return false;
    const auto* first = static_cast<const char*>(data);
    bytes.assign(first, first + size);
    return true;
}

}  // namespace kelcore::utility
