// A Windows module file is opened as an image resource file: mapped for its
// resources only, with none of its code run or its imports resolved.

#include <windows.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "HostKit/ModuleFileCheck.h"
#include "HostKit/ModuleResourceFile.h"

namespace barsandtone::hostkit {
namespace {

using ModuleFile = std::unique_ptr<std::remove_pointer_t<HMODULE>, decltype(&FreeLibrary)>;

bool IsNumber(std::string_view name) {
    return !name.empty() && name.size() <= 5 &&
           name.find_first_not_of("0123456789") == std::string_view::npos &&
           std::stoul(std::string(name)) <= 0xFFFF;
}

// A resource name or type as Windows takes it: a decimal number as the
// integer identifier, anything else as a string.
class ResourceId {
  public:
    explicit ResourceId(std::string_view text) : mText(text.begin(), text.end()) {
        if (IsNumber(text)) mNumber = static_cast<WORD>(std::stoul(std::string(text)));
    }
    LPCWSTR Get() const { return mNumber != 0 ? MAKEINTRESOURCEW(mNumber) : mText.c_str(); }

  private:
    std::wstring mText;
    WORD mNumber = 0;
};

}  // namespace

std::optional<std::vector<char>> ReadModuleResource(const std::filesystem::path& moduleFile,
                                                    std::string_view type, std::string_view name) {
    RequireCompleteImage(ReadModuleFileBytes(moduleFile), moduleFile);
    const ModuleFile module(
        LoadLibraryExW(moduleFile.c_str(), nullptr,
                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE),
        &FreeLibrary);
    if (module == nullptr) {
        throw std::runtime_error("cannot read module file " + moduleFile.string() + " (error " +
                                 std::to_string(GetLastError()) + ")");
    }
    const HRSRC resource =
        FindResourceW(module.get(), ResourceId(name).Get(), ResourceId(type).Get());
    if (resource == nullptr) return std::nullopt;
    const HGLOBAL loaded = LoadResource(module.get(), resource);
    const auto* data = static_cast<const char*>(loaded != nullptr ? LockResource(loaded) : nullptr);
    if (data == nullptr) {
        throw std::runtime_error("cannot read resource " + std::string(type) + " " +
                                 std::string(name) + " of " + moduleFile.string());
    }
    return std::vector<char>(data, data + SizeofResource(module.get(), resource));
}

}  // namespace barsandtone::hostkit
