#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "Media/Picture422.h"
#include "Media/YCbCrEncoding.h"

namespace barsandtone::media {

// One line of the slate: "Title" and its value, any script the fonts cover.
struct SlateField {
    std::string key;
    std::string value;
};

// The slate: an ident card with the fields one under the other, each key in
// grey beside its value in white, and the clock below them ("Programme in
// 10 s"), all inside the title-safe area (the middle 90 % of each side). The
// text is laid out with Pango (fonts from fontconfig): long values wrap, and
// the type shrinks until every field fits. Drawn in R′G′B′ within 0.0 to 1.0,
// so every code is a legal video level, and coded into `matrix`. Raises
// MediaError when cairo cannot draw.
Picture422 DrawSlate(std::span<const SlateField> fields, const std::string& clock, int32_t width,
                     int32_t height, YCbCrMatrix matrix);

}  // namespace barsandtone::media
