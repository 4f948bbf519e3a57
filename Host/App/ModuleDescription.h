#pragma once

#include <filesystem>

namespace barsandtone {

// Prints what the module file's description resources say, read from the file
// without running the module: display name, match name, category, kind and
// version fields. Says so when the file carries none.
void PrintModuleDescription(const std::filesystem::path& moduleFile);

}  // namespace barsandtone
