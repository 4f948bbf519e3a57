/*
 * Prints the program's version, then a line on the module file with the version fields found in
 * its property list. A file without a property list still counts as success.
 */
#include "App/ProgramVersion.h"

#include <cstdio>
#include <optional>
#include <string>

#include "App/ExitStatus.h"
#include "Base/HostErrors.h"
#include "Clip/ModuleDescription.h"
#include "Clip/ModuleFile.h"
#include "HostKit/ModuleResourceFile.h"

namespace barsandtone::app {

int PrintVersions() {
    std::printf("barsandtone %s\n", BARSANDTONE_VERSION);
    // Flushed so that the program's version is already out if reading the module file raises.
    std::fflush(stdout);
    const std::filesystem::path file = clip::ModuleFileToLoad({});
    std::optional<clip::ModuleDescription> read;
    try {
        read = clip::ReadModuleDescription(file);
    } catch (const HostError&) {
        // A HostError goes on unchanged; the handler below would wrap it in a second message,
        // since it catches other standard exceptions to add the file's name.
        throw;
    } catch (const std::exception& error) {
        throw HostError("cannot read the module file " + file.string() + ": " + error.what());
    }
    if (!read) {
        std::printf("Module file %s: no property list, so no version\n", file.c_str());
        return kExitSuccess;
    }
    const clip::ModuleDescription& description = *read;
    std::printf("Module file %s: %s, version fields", file.c_str(),
                description.displayName.c_str());
    const char* separator = " ";
    for (const clip::ModuleDescription::Version& version : description.versions) {
        std::printf("%s%s 0x%08X", separator, version.key.c_str(),
                    static_cast<unsigned>(version.value));
        separator = ", ";
    }
    std::printf("\n");
    return kExitSuccess;
}

}  // namespace barsandtone::app
