#include "App/InfoCommand.h"

#include <cstdio>
#include <optional>
#include <string>

#include "App/ExitStatus.h"
#include "Clip/ModuleDescription.h"
#include "Clip/ModuleFile.h"
#include "Clip/ModuleStatus.h"
#include "Clip/PixelFormats.h"
#include "HostKit/Importer.h"
#include "HostRecords.h"
#include "ImportSelector.h"

namespace barsandtone::app {
namespace {

// Enough for any module this host knows; a module that never answers "bad
// index" is not walked for ever.
constexpr intptr_t kMostIndices = 64;

std::string PixelFormatName(uint32_t format) {
    const clip::PixelFormatName* row = clip::NameOfPixelFormat(format);
    if (row == nullptr) return "unknown to this host";
    return std::string(row->name) + " (" + std::string(row->description) + ")";
}

// What the module file's property list says, read from the file without
// running the module; says so when the file carries none.
void PrintModuleDescription(const std::filesystem::path& moduleFile) {
    const std::optional<clip::ModuleDescription> read = clip::ReadModuleDescription(moduleFile);
    if (!read) {
        std::printf("Description: the module file carries no property list (PIPL 16000)\n");
        return;
    }
    const clip::ModuleDescription& description = *read;
    std::printf("Display name: %s (key %s)\n", description.displayName.c_str(),
                description.nameKey.c_str());
    std::printf("Match name: %s\n", description.matchName.c_str());
    std::printf("Category: %s\n", description.category.c_str());
    std::printf("Kind: %s%s\n", description.kind.c_str(),
                description.kind == "IMPT" ? " (importer)" : "");
    if (!description.entryPoint.empty()) {
        // The code properties name an entry point that a host of this kind
        // never looks up: it calls the exported xImportEntry.
        std::printf("Entry point named in the property list: %s (not the one this host calls)\n",
                    description.entryPoint.c_str());
    }
    for (const clip::ModuleDescription::Version& version : description.versions) {
        std::printf("Version field %s: 0x%08X\n", version.key.c_str(),
                    static_cast<unsigned>(version.value));
    }
}

// Asks for index 0, 1, ... until the module answers "bad index", and prints
// each record.
template <class Record, class Ask, class Print>
void PrintEachIndex(const char* request, Ask ask, Print print) {
    for (intptr_t index = 0; index < kMostIndices; ++index) {
        Record record{};
        const int32_t answer = ask(index, record);
        if (answer == status::kBadIndex) return;
        clip::RequireDone(request, answer);
        print(static_cast<long>(index), record);
    }
}

void PrintTypes(const hostkit::Importer& importer) {
    PrintEachIndex<TypeRecord>(
        "DescribeType",
        [&](intptr_t index, TypeRecord& record) { return importer.DescribeType(index, record); },
        [](long index, const TypeRecord& record) {
            const uint32_t code = record.typeCode;
            std::printf("Clip type %ld: '%s' (0x%08X)\n", index,
                        clip::FourCharacterCode(code).c_str(), static_cast<unsigned>(code));
        });
}

void PrintPixelFormats(const hostkit::Importer& importer) {
    PrintEachIndex<PixelFormatRecord>(
        "DescribePixelFormat",
        [&](intptr_t index, PixelFormatRecord& record) {
            return importer.DescribePixelFormat(index, record);
        },
        [](long index, const PixelFormatRecord& record) {
            const uint32_t format = record.pixelFormat;
            std::printf("Pixel format %ld: 0x%08X %s\n", index, static_cast<unsigned>(format),
                        PixelFormatName(format).c_str());
        });
}

void PrintFlags(const hostkit::Importer& importer, bool verbose) {
    FlagsRecord record{};
    const int32_t answer = importer.DeclareFlags(record);
    if (verbose) {
        std::printf(
            "Flags (DeclareFlags answered %d): offset 28 = %d, 32 = %d, 36 = %d, 40 = %d, "
            "44 = %d\n",
            static_cast<int>(answer), static_cast<int>(record.flagAt28),
            static_cast<int>(record.flagAt32), static_cast<int>(record.flagAt36),
            static_cast<int>(record.hostReserved40), static_cast<int>(record.flagAt44));
        return;
    }
    // The field at 40 is the host's own; the module sets the other four.
    const int set = (record.flagAt28 != 0) + (record.flagAt32 != 0) + (record.flagAt36 != 0) +
                    (record.flagAt44 != 0);
    std::printf("Flags: the module sets %d of the 4 flag fields\n", set);
}

}  // namespace

int RunInfo(const InfoOptions& options) {
    const std::filesystem::path file = clip::ModuleFileToLoad(options.moduleFile);
    std::printf("Module file: %s\n", file.c_str());
    PrintModuleDescription(file);
    const hostkit::Importer importer(file);
    std::printf("Entry point exported and called: xImportEntry\n");
    PrintTypes(importer);
    PrintPixelFormats(importer);
    PrintFlags(importer, options.verbose);
    return kExitSuccess;
}

}  // namespace barsandtone::app
