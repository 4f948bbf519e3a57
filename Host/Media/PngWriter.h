#pragma once

#include "Base/RgbImage.h"
#include "Media/StagedOutputs.h"

namespace barsandtone::media {

// Writes the picture as an 8-bit RGB PNG through libpng into the staged file.
// Raises MediaError when the file cannot be written.
void WritePng(const StagedFile& file, const RgbImage& image);

}  // namespace barsandtone::media
