#pragma once

#include <filesystem>

#include "RgbImage.h"

namespace barsandtone {

// Writes the picture as an 8-bit RGB PNG through libpng, synced to disk.
// Raises HostError when the file cannot be created or written.
void WritePng(const std::filesystem::path& file, const RgbImage& image);

}  // namespace barsandtone
