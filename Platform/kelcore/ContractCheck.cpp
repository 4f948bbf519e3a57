/*
 * Turns a failed precondition into a report, an optional debugger stop and a raised error.
 */
#include "kelcore/ContractCheck.h"

#include "kelcore/Debug.h"
#include "kelcore/ThrowError.h"

namespace kelcore::debug {

void ContractViolated(const char* condition, const char* file, const char* function, int line) {
    if (BreakAfterContractDialog(condition, file, function, line) && IsDebuggerAttached()) {
        BreakIntoDebugger();
    }
    // Must not return, since the function is declared [[noreturn]].
    config::ThrowError(0, kInputContractViolationKey, 105, 25, true, config::ReplacementValue(),
                       config::ReplacementValue(), config::ReplacementValue(),
                       config::ReplacementValue());
}

}  // namespace kelcore::debug
