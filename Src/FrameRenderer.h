#pragma once

// Pieces of the bars renderer that tests look at alone.

#include <cstdint>

#include "BarsLayouts.h"
#include "Opalith/PPix.h"

// A table rectangle in pixels of one frame: columns x0 up to x1 and picture
// lines y0 up to y1, each end excluded.
struct PixelRect {
    int32_t x0;
    int32_t y0;
    int32_t x1;
    int32_t y1;
};

// Each edge is the frame size times the fraction in double precision, truncated
// toward zero; neighbours share fractions and therefore pixel edges.
PixelRect ToPixelRect(const BarRect& rect, int32_t frameWidth, int32_t frameHeight);

// Draws the luma ramp of `rect` into a PixelFormatYCbCr32f frame of frameHeight
// lines: column x0 + i gets luma i / w for i = 0 to w, so it writes one column
// past the rectangle, which the next rectangle covers. A ramp of width 0 draws
// its one column black.
void DrawLumaRamp(PPixHand frame, int32_t frameHeight, const PixelRect& rect);
