#pragma once

#include <functional>
#include <string>

#include "PlatformExport.h"

// Host side of kelcore's debug reports: what the host installs to show a broken
// contract. Plug-ins never call these.
namespace kelcore::debug::host {

struct ContractReport {
    std::string condition;
    std::string file;
    std::string function;
    int line = 0;
};

// Shows a report and answers whether to break into the debugger.
using ContractDialog = std::function<bool(const ContractReport&)>;

// Installs the dialog that BreakAfterContractDialog shows; an empty one brings
// back the default, which writes the report to standard error and answers
// false. Returns the one it replaces. [any thread]
PLATFORM_API ContractDialog SetContractDialog(ContractDialog dialog);

}  // namespace kelcore::debug::host
