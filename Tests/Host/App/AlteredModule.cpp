// A module that behaves as the built module beside it does, to which it
// forwards every request, except for one selector: with THROWN_SELECTOR it
// raises an exception there (what a host meets when a module fails midway),
// with REFUSED_SELECTOR it answers "unsupported" (a module that lacks it),
// with INTERRUPTED_SELECTOR the user interrupts (SIGINT) while it works on it.

#include <dlfcn.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "ImportEntry.h"
#include "ImportSelector.h"

namespace {

ImportEntryFunction* RealEntry() {
    static ImportEntryFunction* const entry = [] {
        Dl_info self{};
        dladdr(reinterpret_cast<void*>(&RealEntry), &self);
        const auto file =
            std::filesystem::path(self.dli_fname).parent_path() / BARSANDTONE_MODULE_FILE_NAME;
        void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) throw std::runtime_error("cannot load " + file.string());
        return reinterpret_cast<ImportEntryFunction*>(dlsym(library, kImportEntryName));
    }();
    return entry;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) ImportEntryFunction xImportEntry;

int32_t xImportEntry(int32_t selector, void* standardParams, intptr_t param1, intptr_t param2) {
#ifdef THROWN_SELECTOR
    if (selector == THROWN_SELECTOR) throw std::runtime_error("the frame store caught fire");
#endif
#ifdef INTERRUPTED_SELECTOR
    if (selector == INTERRUPTED_SELECTOR) std::raise(SIGINT);
#endif
#ifdef REFUSED_SELECTOR
    if (selector == REFUSED_SELECTOR) return status::kUnsupported;
#endif
    return RealEntry()(selector, standardParams, param1, param2);
}
