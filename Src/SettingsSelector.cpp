#include "Handlers.h"
#include "ImportSelector.h"

// The settings selector is not built yet: it answers "unsupported".
int32_t HandleSettingsRequest(SettingsRequest&) {
    return status::kUnsupported;
}
