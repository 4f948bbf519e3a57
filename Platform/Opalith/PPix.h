#pragma once

#include <cstddef>
#include <cstdint>

#include "PlatformExport.h"

// The video-frame library's view of a frame, as plug-ins see it.

// The description of one frame. Pixel memory is stored bottom-up: memory line 0
// is the bottom line of the picture, and each memory line lies rowBytes after
// the previous one.
struct PPixDescription {
    int32_t width;         // pixels
    int32_t height;        // lines
    uint32_t pixelFormat;  // host pixel format code
    int32_t bytesPerPixel;
    uint8_t reserved16[8];
    void* pixels;      // first byte of memory line 0
    int32_t rowBytes;  // signed distance from one memory line to the next
    uint8_t reserved36[4];
};
static_assert(offsetof(PPixDescription, width) == 0);
static_assert(offsetof(PPixDescription, height) == 4);
static_assert(offsetof(PPixDescription, pixelFormat) == 8);
static_assert(offsetof(PPixDescription, bytesPerPixel) == 12);
static_assert(offsetof(PPixDescription, pixels) == 24);
static_assert(offsetof(PPixDescription, rowBytes) == 32);
static_assert(sizeof(PPixDescription) == 40);

// The host's handle of a frame.
using PPixHand = PPixDescription**;

extern "C" {
// The signed byte distance from one memory line of the frame to the next.
// [any thread]
PLATFORM_API int32_t ppixGetRowbytes(PPixHand frame);
}
