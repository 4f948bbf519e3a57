// The Windows module as its loader sees it: an export table with xImportEntry
// alone, by its plain name at ordinal 1, a library-entry routine that creates
// the module object once, at process attach, whatever threads come and go, and
// the module's own handle found from an address inside it.

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "HostKit/Importer.h"
#include "HostKit/ModuleLibrary.h"
#include "ModuleHandle.h"
#include "ORVFoundation/ModuleRegistryHost.h"

namespace {

using ModuleHandle = std::unique_ptr<std::remove_pointer_t<HMODULE>, decltype(&FreeLibrary)>;

ModuleHandle LoadTheModule() {
    return ModuleHandle(LoadLibraryW(barsandtone::hostkit::DefaultModuleFile().c_str()),
                        &FreeLibrary);
}

TEST(ModuleExports, TheExportTableHoldsXImportEntryAloneAtOrdinal1) {
    const ModuleHandle module = LoadTheModule();
    ASSERT_NE(module, nullptr);
    const auto* base = reinterpret_cast<const BYTE*>(module.get());
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    ASSERT_NE(directory.VirtualAddress, 0u);
    const auto* exports =
        reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
    EXPECT_EQ(exports->Base, 1u);
    ASSERT_EQ(exports->NumberOfFunctions, 1u);
    ASSERT_EQ(exports->NumberOfNames, 1u);
    const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    const auto* ordinals = reinterpret_cast<const WORD*>(base + exports->AddressOfNameOrdinals);
    EXPECT_STREQ(reinterpret_cast<const char*>(base + names[0]), "xImportEntry");
    EXPECT_EQ(ordinals[0] + exports->Base, 1u);

    const FARPROC byName = GetProcAddress(module.get(), "xImportEntry");
    EXPECT_NE(byName, nullptr);
    EXPECT_EQ(GetProcAddress(module.get(), MAKEINTRESOURCEA(1)), byName);
    EXPECT_EQ(GetProcAddress(module.get(), MAKEINTRESOURCEA(2)), nullptr);
    for (const char* decorated : {"_xImportEntry", "xImportEntry@32", "ModuleEntry", "DllMain"}) {
        EXPECT_EQ(GetProcAddress(module.get(), decorated), nullptr) << decorated;
    }
}

TEST(ModuleEntry, ThreadNotificationsCreateNoFurtherModuleObject) {
    const int64_t createdBefore = ORV::host::CreatedModuleCount();
    const int64_t liveBefore = ORV::host::LiveModuleCount();
    {
        const barsandtone::hostkit::Importer importer;
        EXPECT_EQ(ORV::host::CreatedModuleCount(), createdBefore + 1);
        // Each thread's start and end reach the module's entry routine.
        std::vector<std::thread> threads;
        std::vector<int32_t> replies(4);
        for (int32_t& reply : replies) {
            threads.emplace_back([&importer, &reply] { reply = importer.FixedReply(); });
        }
        for (std::thread& thread : threads) thread.join();
        EXPECT_EQ(replies, std::vector<int32_t>(4, 100));
        EXPECT_EQ(ORV::host::CreatedModuleCount(), createdBefore + 1);
        EXPECT_EQ(ORV::host::LiveModuleCount(), liveBefore + 1);
    }
    EXPECT_EQ(ORV::host::LiveModuleCount(), liveBefore);
}

TEST(ModuleLibrary, ReportsFilesItCannotUse) {
    EXPECT_THROW(barsandtone::hostkit::ModuleLibrary("/nonexistent/BarsAndTone.dll"),
                 barsandtone::hostkit::ModuleLoadError);
    const barsandtone::hostkit::ModuleLibrary library(MODULE_WITHOUT_ENTRY);
    EXPECT_THROW(library.ResolveEntry(), barsandtone::hostkit::ModuleLoadError);
}

// Compiled into this program, the lookup finds the program's own module.
TEST(ModuleHandle, IsTheModuleHoldingTheCode) {
    EXPECT_EQ(ThisModuleHandle(), GetModuleHandleW(nullptr));
}

}  // namespace
