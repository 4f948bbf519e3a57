#pragma once

#include "RgbImage.h"
#include "StagedOutputs.h"

namespace barsandtone {

// Writes the picture as an 8-bit RGB PNG through libpng into the staged file.
// Raises HostError when the file cannot be written.
void WritePng(const StagedFile& file, const RgbImage& image);

}  // namespace barsandtone
