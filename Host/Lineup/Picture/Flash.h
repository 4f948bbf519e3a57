#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "Base/CodePicture.h"

namespace barsandtone::lineup {

// The mean luma code of a picture.
double MeanLuma(const CodePicture& picture);

// The one frame of `meanLumas` (consecutive frames) that flashes: brighter
// than the window's median and than each of its neighbours by a quarter of
// the code range. Empty when none does, or more than one.
std::optional<std::size_t> FindFlash(std::span<const double> meanLumas, int bits);

}  // namespace barsandtone::lineup
