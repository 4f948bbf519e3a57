#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "Opalith/FrameHost.h"

namespace videotest {

inline constexpr uint8_t kSentinel = 0xEE;

// A host frame whose every picture byte starts as kSentinel; its guard lines
// and line padding hold Opalith's guard byte.
struct SentinelFrame : opalith::host::Frame {
    SentinelFrame(int32_t width, int32_t height, uint32_t pixelFormat,
                  int32_t rowBytes = opalith::host::kChosenRowBytes)
        : Frame(width, height, pixelFormat, rowBytes) {
        for (int32_t line = 0; line < height; ++line) {
            std::memset(MemoryLine(line), kSentinel, LineBytes());
        }
    }

    // The bytes of pixel x of picture line y (0 at the top).
    std::vector<uint8_t> PixelAt(int32_t x, int32_t pictureLine) const {
        const auto bytes = static_cast<std::size_t>(Description().bytesPerPixel);
        const uint8_t* first = PictureLine(pictureLine) + x * bytes;
        return {first, first + bytes};
    }

    // FNV-1a over the picture bytes, top line first: a whole frame in one number.
    uint64_t PictureChecksum() const {
        uint64_t hash = 0xcbf29ce484222325;
        for (int32_t line = 0; line < Description().height; ++line) {
            const uint8_t* bytes = PictureLine(line);
            for (std::size_t i = 0; i < LineBytes(); ++i) hash = (hash ^ bytes[i]) * 0x100000001b3;
        }
        return hash;
    }

    bool AllSentinel() const {
        for (int32_t line = 0; line < Description().height; ++line) {
            const uint8_t* bytes = MemoryLine(line);
            for (std::size_t i = 0; i < LineBytes(); ++i) {
                if (bytes[i] != kSentinel) return false;
            }
        }
        return true;
    }
};

}  // namespace videotest
