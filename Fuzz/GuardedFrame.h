#pragma once

#include <sanitizer/asan_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "GuardedMemory.h"
#include "Opalith/PPix.h"

namespace fuzz {

// A host frame in guarded storage: the pixel memory holds exactly its lines at
// the row distance, which may be padded and may be negative (lines top-down in
// address order); the padding between lines and the storage around them are
// poisoned, so any access outside the picture ends the run. The description
// and the handle are guarded records too.
class GuardedFrame {
  public:
    static constexpr uint8_t kSentinel = 0xEE;

    GuardedFrame(int32_t width, int32_t height, int32_t bytesPerPixel, int32_t rowBytes)
        : mHeight(height),
          mLineBytes(static_cast<std::size_t>(width) * static_cast<std::size_t>(bytesPerPixel)),
          mDistance(static_cast<std::size_t>(std::abs(rowBytes))),
          mPixels(height > 0 ? (static_cast<std::size_t>(height) - 1) * mDistance + mLineBytes : 0,
                  kSentinel),
          mDescription(Describe(width, height, bytesPerPixel, rowBytes)),
          mMaster(mDescription.Get()) {
        ForEachGap([](uint8_t* gap, std::size_t bytes) { ASAN_POISON_MEMORY_REGION(gap, bytes); });
    }
    ~GuardedFrame() { UnpoisonGaps(); }
    GuardedFrame(const GuardedFrame&) = delete;
    GuardedFrame& operator=(const GuardedFrame&) = delete;

    void* Handle() { return mMaster.Get(); }

    // The bytes of picture line y (0 is the top), as the frame stores it
    // bottom-up.
    const uint8_t* PictureLine(int32_t y) const {
        const PPixDescription description = mDescription.Value();
        return static_cast<const uint8_t*>(description.pixels) +
               static_cast<std::ptrdiff_t>(mHeight - 1 - y) * description.rowBytes;
    }
    std::size_t LineBytes() const { return mLineBytes; }

    // Every padding byte between the lines still holds the sentinel.
    bool GapsIntact() {
        UnpoisonGaps();
        bool intact = true;
        ForEachGap([&](uint8_t* gap, std::size_t bytes) {
            for (std::size_t i = 0; i < bytes; ++i) intact &= gap[i] == kSentinel;
        });
        return intact;
    }

  private:
    PPixDescription Describe(int32_t width, int32_t height, int32_t bytesPerPixel,
                             int32_t rowBytes) {
        PPixDescription description{};
        description.width = width;
        description.height = height;
        description.bytesPerPixel = bytesPerPixel;
        // Memory line 0 is the bottom picture line: first in address order for
        // a positive row distance, last for a negative one.
        const std::size_t lastLine = height > 0 ? static_cast<std::size_t>(height) - 1 : 0;
        description.pixels =
            rowBytes < 0 ? mPixels.Begin() + lastLine * mDistance : mPixels.Begin();
        description.rowBytes = rowBytes;
        return description;
    }

    // The padding after each line but the last in address order.
    template <class Fn>
    void ForEachGap(Fn&& fn) {
        if (mDistance <= mLineBytes) return;
        for (int32_t line = 0; line + 1 < mHeight; ++line) {
            fn(mPixels.Begin() + static_cast<std::size_t>(line) * mDistance + mLineBytes,
               mDistance - mLineBytes);
        }
    }
    void UnpoisonGaps() {
        ForEachGap(
            [](uint8_t* gap, std::size_t bytes) { ASAN_UNPOISON_MEMORY_REGION(gap, bytes); });
    }

    int32_t mHeight;
    std::size_t mLineBytes;
    std::size_t mDistance;
    testsupport::GuardedArray<uint8_t> mPixels;
    testsupport::GuardedRecord<PPixDescription> mDescription;
    testsupport::GuardedRecord<PPixDescription*> mMaster;
};

}  // namespace fuzz
