#pragma once

#include "PlatformExport.h"

namespace kelcore::debug {

// The error key that a broken contract raises.
inline constexpr const char* kInputContractViolationKey =
    "$$$/kelcore/utility/Error/Contract/InputContractViolation=An input contract violation has "
    "occurred!";

// Reports a failed precondition: shows the contract dialog, breaks into an
// attached debugger when the user asks to, then raises the host's error of
// level 0 (group 105, code 25). [any thread]
[[noreturn]] PLATFORM_API void ContractViolated(const char* condition, const char* file,
                                                const char* function, int line);

}  // namespace kelcore::debug

// Checks a stated precondition of the named function; a failure is reported
// and raised by ContractViolated, never passed over.
#define KELCORE_CHECK_CONTRACT(condition, functionName)                                       \
    do {                                                                                      \
        if (!(condition)) {                                                                   \
            ::kelcore::debug::ContractViolated(#condition, __FILE__, functionName, __LINE__); \
        }                                                                                     \
    } while (false)
