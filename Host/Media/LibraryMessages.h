#pragma once

namespace barsandtone::media {

// FFmpeg's libraries print notes and warnings on stderr; a program that
// reports its own errors keeps them to FFmpeg's errors. [once, at start]
void ShowLibraryErrorsOnly();

}  // namespace barsandtone::media
