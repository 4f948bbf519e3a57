#include "Clip/ModuleFile.h"

#include "HostKit/ModuleLibrary.h"

namespace barsandtone::clip {

std::filesystem::path ModuleFileToLoad(const std::filesystem::path& chosen) {
    return chosen.empty() ? hostkit::DefaultModuleFile() : std::filesystem::absolute(chosen);
}

}  // namespace barsandtone::clip
