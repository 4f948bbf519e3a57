// A module that behaves as the built module does, except that it raises an
// exception when asked for a frame: what a host meets when a module fails
// after the audio has been written. It forwards every other request to the
// built module beside it.

#include <dlfcn.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "ImportSelector.h"

namespace {

using Entry = int32_t (*)(int32_t, void*, intptr_t, intptr_t);

Entry RealEntry() {
    static const Entry entry = [] {
        Dl_info self{};
        dladdr(reinterpret_cast<void*>(&RealEntry), &self);
        const auto file =
            std::filesystem::path(self.dli_fname).parent_path() / BARSANDTONE_MODULE_FILE_NAME;
        void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) throw std::runtime_error("cannot load " + file.string());
        return reinterpret_cast<Entry>(dlsym(library, "xImportEntry"));
    }();
    return entry;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t xImportEntry(int32_t selector,
                                                                       void* standardParams,
                                                                       intptr_t param1,
                                                                       intptr_t param2) {
    if (selector == kRenderFrame) throw std::runtime_error("the frame store caught fire");
    return RealEntry()(selector, standardParams, param1, param2);
}
