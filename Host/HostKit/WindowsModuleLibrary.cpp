/*
 * Loads a module with the Windows loader, looks up its entry point and names the default module
 * file. The file's bytes are checked before LoadLibraryW sees them, and a failed load throws with
 * the system's own error text, so a constructed object holds a module handle that the destructor
 * releases.
 */
#include <windows.h>

#include <string>

#include "HostKit/ModuleFileCheck.h"
#include "HostKit/ModuleLibrary.h"

namespace barsandtone::hostkit {

namespace {

std::string LastErrorText() {
    // Taken first, since later system calls may overwrite the thread's error code.
    const DWORD code = GetLastError();
    char* text = nullptr;
    // With ALLOCATE_BUFFER the function stores its own buffer's address in text, hence the cast
    // and the LocalFree, which accepts null when formatting failed.
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length > 0 ? std::string(text, length) : "error " + std::to_string(code);
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
        message.pop_back();
    }
    return message;
}

}  // namespace

ModuleLibrary::ModuleLibrary(const std::filesystem::path& file) : mFile(file) {
    RequireLoadableModuleFile(file);
    mHandle = LoadLibraryW(file.c_str());
    if (mHandle == nullptr) {
        throw ModuleLoadError("cannot load module " + file.string() + ": " + LastErrorText());
    }
}

ModuleLibrary::~ModuleLibrary() {
    FreeLibrary(static_cast<HMODULE>(mHandle));
}

ImportEntryFunction* ModuleLibrary::ResolveEntry() const {
    const FARPROC symbol = GetProcAddress(static_cast<HMODULE>(mHandle), kImportEntryName);
    if (symbol == nullptr) {
        throw ModuleLoadError("module " + mFile.string() + " does not export " + kImportEntryName);
    }
    // Through the generic function type: FARPROC's own signature says nothing.
    return reinterpret_cast<ImportEntryFunction*>(reinterpret_cast<void (*)()>(symbol));
}

std::filesystem::path DefaultModuleFile() {
    std::wstring self(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
        if (length == 0) return std::filesystem::current_path() / BARSANDTONE_MODULE_FILE_NAME;
        // A path that does not fit returns the full buffer size, so only a smaller length is
        // complete. Otherwise the buffer doubles, from 260 to 520 characters and so on.
        if (length < self.size()) {
            self.resize(length);
            break;
        }
        self.resize(self.size() * 2);
    }
    return std::filesystem::path(self).parent_path() / BARSANDTONE_MODULE_FILE_NAME;
}

}  // namespace barsandtone::hostkit
