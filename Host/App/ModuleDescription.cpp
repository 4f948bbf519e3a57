#include "ModuleDescription.h"

#include <cstdio>

#include "HostKit/ModuleResourceFile.h"

namespace barsandtone {

void PrintModuleDescription(const std::filesystem::path& moduleFile) {
    if (!hostkit::ReadModuleResource(moduleFile, "PIPL", "16000")) {
        std::printf("Description: the module file carries no property list (PIPL 16000)\n");
        return;
    }
    std::printf("Description: a property list (PIPL 16000) this host cannot read yet\n");
}

}  // namespace barsandtone
