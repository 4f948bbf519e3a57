#include "Media/RepeatedFrames.h"

#include <algorithm>
#include <atomic>

#include "Media/FrameToPicture422.h"
#include "Media/MediaError.h"

namespace barsandtone::media {
namespace {

// Reading the frame is most of the work once the module draws on another
// thread: two stripes for a 1080p frame's 33 MB of floats, and four, which
// take what memory gives, for a 2160p frame's 133 MB.
constexpr int64_t kPixelsPerStripe = 1 << 20;
constexpr int64_t kMostStripes = 4;

int32_t StripesFor(const FramePixels& frame) {
    const int64_t pixels = int64_t{frame.width} * frame.height;
    return static_cast<int32_t>(
        std::clamp<int64_t>((pixels + kPixelsPerStripe - 1) / kPixelsPerStripe, 1,
                            std::min<int64_t>(kMostStripes, frame.height)));
}

}  // namespace

const Picture422& RepeatedFrames::PictureOf(const FramePixels& frame, YCbCrMatrix matrix,
                                            bool* repeats) {
    bool same = false;
    if (mPicture && mPicture->width == frame.width && mPicture->height == frame.height) {
        const int32_t stripes = mStripes->Stripes();
        std::atomic<bool> changed = false;
        try {
            mStripes->Run([&](int32_t stripe) {
                const auto lineOf = [&](int32_t s) {
                    return static_cast<int32_t>(int64_t{frame.height} * s / stripes);
                };
                if (UpdatePictureLines(frame, matrix, lineOf(stripe), lineOf(stripe + 1),
                                       *mPicture)) {
                    changed = true;
                }
            });
        } catch (const MediaError&) {
            throw;  // refused before any stripe wrote
        } catch (...) {
            mPicture.reset();  // a stripe failed after others wrote: a picture of no frame
            throw;
        }
        same = !changed;
    } else {
        mPicture.reset();  // a frame that cannot be converted leaves no picture to repeat
        mPicture = Picture422FromFrame(frame, matrix);
        mStripes.emplace(StripesFor(frame));
    }
    if (repeats != nullptr) *repeats = same;
    return *mPicture;
}

}  // namespace barsandtone::media
