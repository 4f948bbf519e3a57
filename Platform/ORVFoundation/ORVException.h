#pragma once

#include <exception>
#include <string>

#include "PlatformExport.h"

namespace ORV {

// The foundation library's exception base. Whatever raises it, the host catches
// it at its own top level and reports what().
class PLATFORM_API Exception : public std::exception {
  public:
    explicit Exception(std::string description);
    ~Exception() override;
    const char* what() const noexcept override;

  private:
    std::string mDescription;
};

// Raised when a null ORV::ObjectPtr is dereferenced.
class PLATFORM_API NullInterfaceException : public Exception {
  public:
    NullInterfaceException();
    ~NullInterfaceException() override;
};

[[noreturn]] PLATFORM_API void ThrowNullInterface();

}  // namespace ORV
