/*
 * Keeps a picture as one flat run of three-byte pixels, line after line without padding, so a
 * whole line can be copied as bytes. At and Line both find their place through Index, which relies
 * on callers to keep x and y inside the picture.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace barsandtone {

struct Rgb8 {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

// An 8-bit RGB picture, top line first.
class RgbImage {
  public:
    RgbImage(int32_t width, int32_t height, Rgb8 fill = {})
        : mWidth(width), mHeight(height), mPixels(Index(width, height), fill) {}

    int32_t Width() const { return mWidth; }
    int32_t Height() const { return mHeight; }
    Rgb8& At(int32_t x, int32_t y) { return mPixels[Index(x, y)]; }
    const Rgb8& At(int32_t x, int32_t y) const { return mPixels[Index(x, y)]; }
    const Rgb8* Line(int32_t y) const { return &mPixels[Index(0, y)]; }

  private:
    std::size_t Index(int32_t x, int32_t y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(mWidth) +
               static_cast<std::size_t>(x);
    }

    // Must stay declared before mPixels: Index reads mWidth while the constructor sizes the
    // pixels.
    int32_t mWidth;
    int32_t mHeight;
    std::vector<Rgb8> mPixels;
};
static_assert(sizeof(Rgb8) == 3, "a line of pixels is the PNG's RGB row");

}  // namespace barsandtone
