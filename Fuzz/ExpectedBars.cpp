/*
 * Scales a layout's fractional rectangles to pixels once, then paints single lines from them on
 * demand. Line finds which rectangles cross y and calls Build only when that set differs from the
 * one already in the buffer. The set is a 64-bit mask with one bit per rectangle, which limits a
 * layout to 64 rows in use.
 */
#include "ExpectedBars.h"

#include <algorithm>
#include <cstring>

#include "Trelvin/FillWithColor.h"

namespace fuzz {
namespace {

constexpr std::size_t kFloatPixelBytes = 16;

// Truncates toward zero: 10 pixels at 0.25 give 2. Rectangles that share a fraction get the same
// edge, so they meet without a gap.
int32_t Edge(int32_t size, double fraction) {
    return static_cast<int32_t>(static_cast<double>(size) * fraction);
}

}  // namespace

ExpectedBars::ExpectedBars(const BarsLayout& layout, int32_t width, int32_t height,
                           int32_t bytesPerPixel, uint8_t untouched)
    : mWidth(width),
      mPixelBytes(static_cast<std::size_t>(bytesPerPixel)),
      mUntouched(untouched),
      mLine(static_cast<std::size_t>(width) * mPixelBytes) {
    for (const BarRect& row : layout) {
        // A row with a zero bottom ends the table.
        if (row.bottom == 0.0) break;
        mRects.push_back({Edge(width, row.left), Edge(height, row.top), Edge(width, row.right),
                          Edge(height, row.bottom), row.color});
    }
}

const uint8_t* ExpectedBars::Line(int32_t y) {
    uint64_t covering = 0;
    for (std::size_t r = 0; r < mRects.size(); ++r) {
        // The bottom edge is exclusive, so a shared edge belongs to the lower rectangle.
        if (mRects[r].y0 <= y && y < mRects[r].y1) covering |= uint64_t{1} << r;
    }
    // mBuiltFor starts with all bits set, so a first line that nothing covers (mask 0) is still
    // built.
    if (covering != mBuiltFor) Build(covering);
    return mLine.data();
}

void ExpectedBars::Build(uint64_t covering) {
    std::memset(mLine.data(), mUntouched, mLine.size());
    const bool floats = mPixelBytes == kFloatPixelBytes;
    for (std::size_t r = 0; r < mRects.size(); ++r) {
        if ((covering >> r & 1u) == 0) continue;
        const Rect& rect = mRects[r];
        if (floats && rect.color == kRampColor) {
            // Luma i / w on column x0 + i, up to and including x1.
            const int32_t w = rect.x1 - rect.x0;
            // With x0 = 10 and x1 = 14 the step is 0.25 and columns 10 to 14 run from 0 to 1.
            // Dividing i by w directly could round differently.
            const float step = w > 0 ? static_cast<float>(1.0 / w) : 0.0f;
            for (int32_t i = 0; i <= w; ++i) {
                const float pixel[4] = {0.0f, 0.0f, static_cast<float>(i) * step, 1.0f};
                FillPixels(rect.x0 + i, rect.x0 + i + 1, reinterpret_cast<const uint8_t*>(pixel));
            }
            continue;
        }
        uint8_t pixel[kFloatPixelBytes];
        if (floats) {
            // The library's own conversion of the table colour.
            TRV_FillWithColor(pixel, sizeof pixel, 1, 1, kTRVFormatYCbCr32f, &rect.color,
                              kTRVFormatYCbCr8);
        } else {
            std::memcpy(pixel, &rect.color, sizeof rect.color);
        }
        FillPixels(rect.x0, rect.x1, pixel);
    }
    mBuiltFor = covering;
}

void ExpectedBars::FillPixels(int32_t x0, int32_t x1, const uint8_t* pixel) {
    // Clipping also drops the ramp's extra column when its right edge is the picture's.
    for (int32_t x = std::max(x0, 0); x < std::min(x1, mWidth); ++x)
        std::memcpy(mLine.data() + static_cast<std::size_t>(x) * mPixelBytes, pixel, mPixelBytes);
}

}  // namespace fuzz
