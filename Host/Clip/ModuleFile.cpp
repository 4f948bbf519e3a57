/*
 * Settles which module file to load, either from the user's choice or from the place of a shared
 * library already in memory.
 */
#include "Clip/ModuleFile.h"

#include <dlfcn.h>

#include "Base/HostErrors.h"
#include "HostKit/ModuleLibrary.h"

namespace barsandtone::clip {

std::filesystem::path ModuleFileToLoad(const std::filesystem::path& chosen) {
    return chosen.empty() ? hostkit::DefaultModuleFile() : std::filesystem::absolute(chosen);
}

std::filesystem::path ModuleFileBesideLibraryAt(const void* address) {
    Dl_info info{};
    // dladdr answers 0 when no loaded library holds the address, and info then carries no file
    // name.
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) {
        throw HostError("cannot tell which file the plug-in was loaded from");
    }
    return std::filesystem::canonical(info.dli_fname).parent_path() / BARSANDTONE_MODULE_FILE_NAME;
}

}  // namespace barsandtone::clip
