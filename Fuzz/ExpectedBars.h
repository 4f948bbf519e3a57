#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "BarsLayouts.h"

namespace fuzz {

// The bars picture as its layout table defines it, one picture line at a time:
// each pixel holds the colour of the last rectangle in table order that covers
// it (the ramp's column past its right edge is covered by the next rectangle),
// and a pixel that no rectangle covers keeps `untouched`. Lines covered by the
// same rectangles are built once.
class ExpectedBars {
  public:
    // bytesPerPixel 4 draws the table's colours as they are, 16 as floats, with
    // the ramp where the table marks it.
    ExpectedBars(const BarsLayout& layout, int32_t width, int32_t height, int32_t bytesPerPixel,
                 uint8_t untouched);

    // The bytes of picture line y (0 is the top), valid until the next call.
    const uint8_t* Line(int32_t y);

  private:
    struct Rect {
        int32_t x0, y0, x1, y1;
        uint32_t color;
    };

    void Build(uint64_t covering);
    void FillPixels(int32_t x0, int32_t x1, const uint8_t* pixel);

    std::vector<Rect> mRects;
    int32_t mWidth;
    std::size_t mPixelBytes;
    uint8_t mUntouched;
    std::vector<uint8_t> mLine;
    uint64_t mBuiltFor = ~uint64_t{0};
};

}  // namespace fuzz
