/*
 * Turns a module's numeric answer into nothing or a HostError whose text names the request.
 */
#include "Clip/ModuleStatus.h"

#include <string>

#include "Base/HostErrors.h"
#include "ImportSelector.h"

namespace barsandtone::clip {

void RequireStatus(std::string_view request, int32_t status, int32_t expected) {
    if (status == expected) return;
    const std::string name(request);
    // Reached only when another answer was expected: a caller that expects kUnsupported has
    // already returned above.
    if (status == status::kUnsupported) {
        throw HostError("the module does not support " + name + " (it answered 3, unsupported)");
    }
    throw HostError("the module answered " + std::to_string(status) + " to " + name +
                    " (expected " + std::to_string(expected) + ")");
}

void RequireDone(std::string_view request, int32_t status) {
    RequireStatus(request, status, status::kDone);
}

}  // namespace barsandtone::clip
