#pragma once

#include <filesystem>

namespace barsandtone::clip {

// The module file to load: the one the user chose, made absolute so that the
// loader opens that file and never searches the library paths for a bare
// name; without a choice, the module installed beside this program.
std::filesystem::path ModuleFileToLoad(const std::filesystem::path& chosen);

}  // namespace barsandtone::clip
