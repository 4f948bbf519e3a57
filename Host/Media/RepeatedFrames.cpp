#include "Media/RepeatedFrames.h"

#include <cstring>

#include "Media/FrameToPicture422.h"

namespace barsandtone::media {
namespace {

const std::byte* MemoryLine(const FramePixels& frame, int32_t line) {
    return frame.memory + line * frame.rowBytes;
}

}  // namespace

bool RepeatedFrames::SameAsLast(const FramePixels& frame, YCbCrMatrix matrix) const {
    if (!mPicture || mPicture->width != frame.width || mPicture->height != frame.height ||
        mLastFormat != frame.pixelFormat || mLastMatrix != matrix ||
        mLastPixels.size() != frame.lineBytes * static_cast<std::size_t>(frame.height)) {
        return false;
    }
    for (int32_t line = 0; line < frame.height; ++line) {
        if (std::memcmp(MemoryLine(frame, line), mLastPixels.data() + line * frame.lineBytes,
                        frame.lineBytes) != 0) {
            return false;
        }
    }
    return true;
}

const Picture422& RepeatedFrames::PictureOf(const FramePixels& frame, YCbCrMatrix matrix,
                                            bool* repeats) {
    const bool same = SameAsLast(frame, matrix);
    if (repeats != nullptr) *repeats = same;
    if (same) return *mPicture;
    mPicture = Picture422FromFrame(frame, matrix);
    mLastPixels.resize(frame.lineBytes * static_cast<std::size_t>(frame.height));
    for (int32_t line = 0; line < frame.height; ++line) {
        std::memcpy(mLastPixels.data() + line * frame.lineBytes, MemoryLine(frame, line),
                    frame.lineBytes);
    }
    mLastFormat = frame.pixelFormat;
    mLastMatrix = matrix;
    return *mPicture;
}

}  // namespace barsandtone::media
