/*
 * Sends contract reports to one process-wide dialog, or to standard error while none is installed.
 * Installing and reading the dialog both take the slot's lock, so they may happen on different
 * threads at once.
 */
#include "kelcore/Debug.h"

#include <cstdio>
#include <mutex>
#include <utility>

#include "kelcore/DebugHost.h"

namespace kelcore::debug {
namespace {

bool WriteToStandardError(const host::ContractReport& report) {
    std::fprintf(stderr, "Contract violation: %s (%s:%d, %s)\n", report.condition.c_str(),
                 report.file.c_str(), report.line, report.function.c_str());
    return false;
}

struct ContractDialogSlot {
    std::mutex lock;
    host::ContractDialog dialog;
};

// Built on first use, so it is ready even for calls made during static initialisation.
ContractDialogSlot& TheSlot() {
    static ContractDialogSlot slot;
    return slot;
}

}  // namespace

bool BreakAfterContractDialog(const char* condition, const char* file, const char* function,
                              int line) {
    // A std::string cannot be built from null, so null becomes empty text.
    const host::ContractReport report{condition != nullptr ? condition : "",
                                      file != nullptr ? file : "",
                                      function != nullptr ? function : "", line};
    host::ContractDialog dialog;
    {
        // Copied so that the dialog runs unlocked and may itself call SetContractDialog without
        // deadlock.
        std::lock_guard guard(TheSlot().lock);
        dialog = TheSlot().dialog;
    }
    return dialog ? dialog(report) : WriteToStandardError(report);
}

namespace host {
ContractDialog SetContractDialog(ContractDialog dialog) {
    std::lock_guard guard(TheSlot().lock);
    return std::exchange(TheSlot().dialog, std::move(dialog));
}
}  // namespace host

}  // namespace kelcore::debug
