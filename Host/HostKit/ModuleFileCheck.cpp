/*
 * Reads a module file whole and decides whether it may go to the loader. RequireLoadableModuleFile
 * hands the bytes to the platform's RequireCompleteImage and turns a failure of either step into a
 * ModuleLoadError.
 */
#include "HostKit/ModuleFileCheck.h"

#include <fstream>
#include <stdexcept>

#include "HostKit/ModuleLibrary.h"

namespace barsandtone::hostkit {
namespace fs = std::filesystem;

std::string ReadModuleFileBytes(const fs::path& file) {
    std::error_code error;
    // Symbolic links are followed, so a link to a regular file passes.
    const fs::file_status status = fs::status(file, error);
    if (error) throw std::runtime_error(file.string() + ": " + error.message());
    if (!fs::is_regular_file(status))
        throw std::runtime_error(file.string() + ": not a regular file");
    const std::uintmax_t size = fs::file_size(file, error);
    if (error) throw std::runtime_error(file.string() + ": " + error.message());
    if (size > kLargestModuleFile) {
        throw std::runtime_error(file.string() + ": larger than " +
                                 std::to_string(kLargestModuleFile >> 20) +
                                 " MiB, which no module is");
    }
    std::ifstream in(file, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    // A file that shrank after its size was taken ends up here, instead of being returned with a
    // tail of zeros.
    if (!in || static_cast<std::uintmax_t>(in.gcount()) != size) {
        throw std::runtime_error(file.string() + ": cannot be read to its end");
    }
    return bytes;
}

void RequireLoadableModuleFile(const fs::path& file) {
    try {
        RequireCompleteImage(ReadModuleFileBytes(file), file);
    } catch (const std::runtime_error& error) {
        // The caught text already begins with the file name.
        throw ModuleLoadError("cannot load module " + std::string(error.what()));
    }
}

}  // namespace barsandtone::hostkit
