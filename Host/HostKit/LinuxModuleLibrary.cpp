/*
 * Loads a module with the dynamic loader, looks up its entry point and names the default module
 * file. The constructor checks the file's bytes before dlopen maps them and throws if either step
 * fails, so a constructed object holds an open handle for ResolveEntry to search and the
 * destructor to close.
 */
#include <dlfcn.h>
#include <unistd.h>

#include <array>

#include "HostKit/ModuleFileCheck.h"
#include "HostKit/ModuleLibrary.h"

namespace barsandtone::hostkit {

ModuleLibrary::ModuleLibrary(const std::filesystem::path& file) : mFile(file) {
    RequireLoadableModuleFile(file);
    // RTLD_NOW makes an unresolved function fail here instead of at its first call.
    mHandle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (mHandle == nullptr) {
        const char* reason = dlerror();
        throw ModuleLoadError("cannot load module " + file.string() + ": " +
                              (reason != nullptr ? reason : "unknown error"));
    }
}

ModuleLibrary::~ModuleLibrary() {
    dlclose(mHandle);
}

ImportEntryFunction* ModuleLibrary::ResolveEntry() const {
    void* symbol = dlsym(mHandle, kImportEntryName);
    if (symbol == nullptr) {
        throw ModuleLoadError("module " + mFile.string() + " does not export " + kImportEntryName);
    }
    return reinterpret_cast<ImportEntryFunction*>(symbol);
}

std::filesystem::path DefaultModuleFile() {
    std::array<char, 4096> self{};
    // readlink writes no terminating zero, so the path's end comes from length.
    const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
    const std::filesystem::path dir =
        length > 0 ? std::filesystem::path(std::string(self.data(), length)).parent_path()
                   : std::filesystem::current_path();
    return dir / BARSANDTONE_MODULE_FILE_NAME;
}

}  // namespace barsandtone::hostkit
