#pragma once

#include <filesystem>

namespace barsandtone::clip {

// The module file to load: the one the user chose, made absolute so that the
// loader opens that file and never searches the library paths for a bare
// name; without a choice, the module installed beside this program.
std::filesystem::path ModuleFileToLoad(const std::filesystem::path& chosen);

// The module file installed beside the shared library that holds `address`
// (any function of it), links resolved: a media framework loads a plug-in
// through a link in its own folder, and the module sits beside the real file.
// Raises HostError when no loaded library holds the address.
std::filesystem::path ModuleFileBesideLibraryAt(const void* address);

}  // namespace barsandtone::clip
