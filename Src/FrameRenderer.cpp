#include "FrameRenderer.h"

#include <cstddef>

#include "Handlers.h"
#include "ImportSelector.h"
#include "Trelvin/FillWithColor.h"

namespace {

// What each drawable host pixel format is drawn with.
struct FrameFormat {
    uint32_t pixelFormat;
    const BarsLayout* layout;
    int32_t bytesPerPixel;
    int32_t destinationFormat;
    bool drawsRamp;
};

constexpr FrameFormat kFrameFormats[] = {
    {PixelFormatYCbCr8, &BarsLayout8Bit, 4, kTRVFormatYCbCr8, false},
    {PixelFormatYCbCr32f, &BarsLayoutFloat, 16, kTRVFormatYCbCr32f, true},
};

constexpr int32_t kFloatPixelBytes = 16;

const FrameFormat* FindFrameFormat(uint32_t pixelFormat) {
    for (const FrameFormat& format : kFrameFormats) {
        if (format.pixelFormat == pixelFormat) return &format;
    }
    return nullptr;
}

int32_t Truncated(double size, double fraction) {
    return static_cast<int32_t>(size * fraction);
}

// Column x of the memory line that holds picture line y1 - 1, the line of a
// rectangle ending at y1 that comes first in the bottom-up memory. The pixel
// memory is read afresh from the description for every call.
void* FirstPixel(PPixHand frame, int32_t rowBytes, int32_t frameHeight, int32_t y1, int32_t x,
                 int32_t bytesPerPixel) {
    auto* pixels = static_cast<uint8_t*>((*frame)->pixels);
    return pixels + std::ptrdiff_t{frameHeight - y1} * rowBytes + std::ptrdiff_t{x} * bytesPerPixel;
}

void FillFlat(PPixHand frame, int32_t frameHeight, const PixelRect& rect, const uint32_t& color,
              const FrameFormat& format) {
    const int32_t rowBytes = ppixGetRowbytes(frame);
    TRV_FillWithColor(
        FirstPixel(frame, rowBytes, frameHeight, rect.y1, rect.x0, format.bytesPerPixel), rowBytes,
        rect.x1 - rect.x0, rect.y1 - rect.y0, format.destinationFormat, &color, kTRVFormatYCbCr8);
}

}  // namespace

PixelRect ToPixelRect(const BarRect& rect, int32_t frameWidth, int32_t frameHeight) {
    const auto width = static_cast<double>(frameWidth);
    const auto height = static_cast<double>(frameHeight);
    return {Truncated(width, rect.left), Truncated(height, rect.top), Truncated(width, rect.right),
            Truncated(height, rect.bottom)};
}

void DrawLumaRamp(PPixHand frame, int32_t frameHeight, const PixelRect& rect) {
    const int32_t w = rect.x1 - rect.x0;
    const int32_t h = rect.y1 - rect.y0;
    // 1/w would be infinite for a ramp of width 0, and its one column NaN.
    const float step = w > 0 ? static_cast<float>(1.0 / w) : 0.0f;
    if (w < 0) return;
    // The columns are counted in integers: a float count stops growing at 2^24,
    // and a ramp that wide would never end. Below that the two count alike.
    for (int64_t column = 0; column <= w; ++column) {
        const auto i = static_cast<float>(column);
        const auto x = static_cast<int32_t>(static_cast<float>(rect.x0) + i);
        const float pixel[4] = {0.0f, 0.0f, i * step, 1.0f};  // Cr, Cb, Y, alpha
        const int32_t rowBytes = ppixGetRowbytes(frame);
        TRV_FillWithColor(FirstPixel(frame, rowBytes, frameHeight, rect.y1, x, kFloatPixelBytes),
                          rowBytes, 1, h, kTRVFormatYCbCr32f, pixel, kTRVFormatYCbCr32f);
    }
}

int32_t HandleFrameRequest(FrameRequest& request) {
    const FrameFormat* format = FindFrameFormat(request.pixelFormat);
    if (format == nullptr) return status::kUnsupported;
    const int32_t frameWidth = request.frameWidth;
    const int32_t frameHeight = request.frameHeight;
    // A frame without pixels has nothing to draw, and edges computed from a
    // negative size would address memory outside it.
    if (frameWidth <= 0 || frameHeight <= 0) return status::kDone;

    const auto frame = static_cast<PPixHand>(request.frameHandle);
    for (const BarRect& row : *format->layout) {
        if (row.bottom == 0.0) break;
        const PixelRect rect = ToPixelRect(row, frameWidth, frameHeight);
        if (format->drawsRamp && row.color == kRampColor) {
            DrawLumaRamp(frame, frameHeight, rect);
        } else {
            FillFlat(frame, frameHeight, rect, row.color, *format);
        }
    }
    return status::kDone;
}
