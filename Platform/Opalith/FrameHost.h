#pragma once

#include <cstddef>
#include <cstdint>

#include "Opalith/PPix.h"
#include "PlatformExport.h"

// Host side of the video-frame library: creating and freeing frames. Plug-ins
// never call these; they receive the frames the host made.
namespace opalith::host {

// The host pixel formats that frames can hold.
inline constexpr uint32_t kPixelFormatYCbCr8 = 0x78797576;    // 4 bytes a pixel
inline constexpr uint32_t kPixelFormatYCbCr32f = 0x37785556;  // 16 bytes a pixel

// Bytes of one pixel of the format, or 0 for a format frames cannot hold.
PLATFORM_API int32_t BytesPerPixel(uint32_t pixelFormat) noexcept;

// Every frame is surrounded by kGuardLines lines of guard bytes below and above
// its memory lines, and every line is padded with guard bytes up to its row
// distance, so that a write outside the picture is detectable.
inline constexpr int32_t kGuardLines = 2;
inline constexpr uint8_t kGuardByte = 0xC7;

// Asks CreateFrame to choose the row distance: the line padded to a whole,
// odd number of 64-byte cache lines. An even number would map the lines of one
// column onto a fraction of the cache sets, and every column fill, such as a
// ramp's, would keep evicting its own lines.
inline constexpr int32_t kChosenRowBytes = 0;

// A new frame of width x height pixels in the format, its contents unspecified.
// rowBytes is the signed distance from one memory line to the next, at least
// the bytes of a line either way (a negative one stores the lines top-down in
// address order), or kChosenRowBytes. Memory line 0 starts 64-byte aligned.
// Throws std::invalid_argument for a negative size, an unknown format or a row
// distance shorter than a line, std::bad_alloc when memory runs out.
// [any thread]
PLATFORM_API PPixHand CreateFrame(int32_t width, int32_t height, uint32_t pixelFormat,
                                  int32_t rowBytes = kChosenRowBytes);
// Frees a frame of CreateFrame; null is ignored. [any thread]
PLATFORM_API void FreeFrame(PPixHand frame) noexcept;
// The byte offset, from the start of the lowest guard line in address order, of
// the first guard or padding byte that no longer holds kGuardByte; -1 when
// every one is intact.
PLATFORM_API int64_t FirstDamagedGuardByte(PPixHand frame) noexcept;

// Owns one frame of CreateFrame.
class Frame {
  public:
    Frame(int32_t width, int32_t height, uint32_t pixelFormat, int32_t rowBytes = kChosenRowBytes)
        : mHandle(CreateFrame(width, height, pixelFormat, rowBytes)) {}
    ~Frame() { FreeFrame(mHandle); }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    PPixHand Handle() const { return mHandle; }
    const PPixDescription& Description() const { return **mHandle; }
    // The first byte of memory line `line` (0 is the bottom picture line).
    uint8_t* MemoryLine(int32_t line) const {
        return static_cast<uint8_t*>(Description().pixels) +
               static_cast<std::ptrdiff_t>(line) * Description().rowBytes;
    }
    // The first byte of picture line `line` (0 is the top line).
    uint8_t* PictureLine(int32_t line) const { return MemoryLine(Description().height - 1 - line); }
    // The bytes of one line that belong to the picture.
    std::size_t LineBytes() const {
        return static_cast<std::size_t>(Description().width) *
               static_cast<std::size_t>(Description().bytesPerPixel);
    }

  private:
    PPixHand mHandle;
};

}  // namespace opalith::host
