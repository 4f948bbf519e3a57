#include "InfoCommand.h"

#include <cstdio>
#include <string>

#include "HostKit/Importer.h"
#include "HostRecords.h"
#include "ImportSelector.h"
#include "ModuleDescription.h"
#include "ModuleFile.h"
#include "ModuleStatus.h"

namespace barsandtone {
namespace {

// Enough for any module this host knows; a module that never answers "bad
// index" is not walked for ever.
constexpr intptr_t kMostIndices = 64;

const char* PixelFormatName(uint32_t format) {
    switch (format) {
        case PixelFormatYCbCr8: return "ycbcr8 (8-bit Cr Cb Y alpha, video range)";
        case PixelFormatYCbCr32f: return "ycbcr32f (32-bit float Cr Cb Y alpha)";
        default: return "unknown to this host";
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
        RequireDone(request, answer);
        print(static_cast<long>(index), record);
    }
}

void PrintTypes(const hostkit::Importer& importer) {
    PrintEachIndex<TypeRecord>(
        "DescribeType",
        [&](intptr_t index, TypeRecord& record) { return importer.DescribeType(index, record); },
        [](long index, const TypeRecord& record) {
            const uint32_t code = record.typeCode;
            std::printf("Clip type %ld: '%s' (0x%08X)\n", index, FourCharacterCode(code).c_str(),
                        static_cast<unsigned>(code));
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
                        PixelFormatName(format));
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

void RunInfo(const InfoOptions& options) {
    const std::filesystem::path file = ModuleFileToLoad(options.moduleFile);
    std::printf("Module file: %s\n", file.c_str());
    PrintModuleDescription(file);
    const hostkit::Importer importer(file);
    std::printf("Entry point exported and called: xImportEntry\n");
    PrintTypes(importer);
    PrintPixelFormats(importer);
    PrintFlags(importer, options.verbose);
}

}  // namespace barsandtone
