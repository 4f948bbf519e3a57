#pragma once

#include "Base/HostErrors.h"

namespace barsandtone::media {

// A file that could not be read or written, with the library's own message
// (FFmpeg's, libsndfile's, libpng's, the system's) where the failure came
// from one. Everything in Media raises this one type.
class MediaError : public HostError {
  public:
    using HostError::HostError;
};

}  // namespace barsandtone::media
