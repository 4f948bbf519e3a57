/*
 * Sets FFmpeg's log level, which holds for the whole process.
 */
#include "Media/LibraryMessages.h"

extern "C" {
#include <libavutil/log.h>
}

namespace barsandtone::media {

void ShowLibraryErrorsOnly() {
    av_log_set_level(AV_LOG_ERROR);
}

}  // namespace barsandtone::media
