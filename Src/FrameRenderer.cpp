#include "Handlers.h"
#include "ImportSelector.h"

// The bars renderer is not built yet: frame requests answer "unsupported".
int32_t HandleFrameRequest(FrameRequest&) {
    return status::kUnsupported;
}
