#include "Handlers.h"
#include "ImportSelector.h"

// Audio and peak requests are not built yet: both answer "unsupported".
int32_t HandleAudioRequest(AudioRequest&) {
    return status::kUnsupported;
}
int32_t HandlePeakRequest(PeakRequest&) {
    return status::kUnsupported;
}
