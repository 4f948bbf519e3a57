#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace barsandtone::hostkit {

// No module comes near this size; a larger file is refused before any of it is read.
inline constexpr std::uintmax_t kLargestModuleFile = std::uintmax_t{256} << 20;

// Every byte of a module file, read without running any of it, and never more
// than the file's size. Raises std::runtime_error ("FILE: why") unless the file
// is a regular file of at most kLargestModuleFile bytes: a device or a pipe
// could be read for ever, or block the host before the first byte.
std::string ReadModuleFileBytes(const std::filesystem::path& file);

// Whether [offset, offset + length) lies inside `size` bytes, without overflow.
inline bool Inside(uint64_t offset, uint64_t length, uint64_t size) {
    return offset <= size && length <= size - offset;
}

// Raises std::runtime_error ("FILE: why") unless `bytes` hold an image of this
// platform's kind (ELF, PE) whose headers and every part the loader maps lie
// inside them.
void RequireCompleteImage(std::string_view bytes, const std::filesystem::path& file);

// Raises ModuleLoadError unless the file is a regular module file that the
// loader can map whole: loading a truncated copy faults inside the loader.
void RequireLoadableModuleFile(const std::filesystem::path& file);

}  // namespace barsandtone::hostkit
