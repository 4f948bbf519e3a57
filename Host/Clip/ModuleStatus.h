#pragma once

#include <cstdint>
#include <string_view>

namespace barsandtone::clip {

// Raises HostError unless the module answered `expected` to the named request;
// an "unsupported" answer says that the module does not offer it (yet).
void RequireStatus(std::string_view request, int32_t status, int32_t expected);
void RequireDone(std::string_view request, int32_t status);

}  // namespace barsandtone::clip
