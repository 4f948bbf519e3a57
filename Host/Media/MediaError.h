#pragma once

#include <stdexcept>

namespace barsandtone::media {

// A media file that could not be written, with FFmpeg's own message where the
// failure came from one of its libraries.
class MediaError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace barsandtone::media
