#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "ImportEntry.h"

namespace barsandtone::hostkit {

// Raised when a module file cannot be loaded or lacks its entry point.
class ModuleLoadError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One loaded module file: checked and loaded on construction (ModuleLoadError
// when it is not a complete module file or the loader refuses it), unloaded on
// destruction.
// [one owner thread; the entry point itself may be called from any thread]
class ModuleLibrary {
  public:
    explicit ModuleLibrary(const std::filesystem::path& file);
    ~ModuleLibrary();
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    // The exported xImportEntry; raises ModuleLoadError when the file has none.
    ImportEntryFunction* ResolveEntry() const;
    const std::filesystem::path& File() const { return mFile; }

  private:
    std::filesystem::path mFile;
    void* mHandle = nullptr;
};

// The module file installed next to the running host program.
std::filesystem::path DefaultModuleFile();

}  // namespace barsandtone::hostkit
