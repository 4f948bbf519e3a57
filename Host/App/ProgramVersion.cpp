#include "ProgramVersion.h"

#include <cstdio>
#include <string>

#include "HostErrors.h"
#include "HostKit/ModuleResourceFile.h"
#include "ModuleDescription.h"
#include "ModuleFile.h"

namespace barsandtone {

void PrintVersions() {
    std::printf("barsandtone %s\n", BARSANDTONE_VERSION);
    std::fflush(stdout);
    const std::filesystem::path file = ModuleFileToLoad({});
    std::optional<std::vector<char>> propertyList;
    try {
        propertyList = hostkit::ReadModuleResource(file, "PIPL", "16000");
    } catch (const std::exception& error) {
        throw HostError("cannot read the module file " + file.string() + ": " + error.what());
    }
    if (!propertyList) {
        std::printf("Module file %s: no property list, so no version\n", file.c_str());
        return;
    }
    const ModuleDescription description = ParseModuleDescription(*propertyList);
    std::printf("Module file %s: %s, version fields", file.c_str(),
                description.displayName.c_str());
    const char* separator = " ";
    for (const ModuleDescription::Version& version : description.versions) {
        std::printf("%s%s 0x%08X", separator, version.key.c_str(),
                    static_cast<unsigned>(version.value));
        separator = ", ";
    }
    std::printf("\n");
}

}  // namespace barsandtone
