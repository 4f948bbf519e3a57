#include "kelcore/ModuleResources.h"

// Not carried yet: no module has resources.
namespace kelcore::utility {
bool GetBinaryFromModule(void*, const UTF16String&, const UTF16String&, std::vector<char>& bytes) {
    bytes.clear();
    return false;
}
}  // namespace kelcore::utility
