#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace barsandtone::hostkit {

// Reads a resource from a module file without running any of the module's
// code, as a host does before it loads a plug-in. Types and names are matched
// without regard to letter case; numeric names are written in decimal
// ("16000"). Answers nothing when the file has no such resource; raises
// std::runtime_error when the file cannot be read as a module.
std::optional<std::vector<char>> ReadModuleResource(const std::filesystem::path& moduleFile,
                                                    std::string_view type, std::string_view name);

}  // namespace barsandtone::hostkit
