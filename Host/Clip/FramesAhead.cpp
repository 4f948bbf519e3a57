#include "Clip/FramesAhead.h"

#include <algorithm>
#include <stdexcept>

#include "Clip/ClipSource.h"

namespace barsandtone::clip {
namespace {

// One worker draws a 1080p frame in less time than the caller takes to
// convert and write one; a 2160p frame (133 MB of floats) takes it longer,
// so two draw at once there.
constexpr int64_t kPixelsPerWorker = 1 << 22;
constexpr int64_t kMostWorkers = 2;

std::size_t WorkersFor(int32_t width, int32_t height) {
    const int64_t pixels = int64_t{width} * height;
    return static_cast<std::size_t>(
        std::clamp<int64_t>((pixels + kPixelsPerWorker - 1) / kPixelsPerWorker, 1, kMostWorkers));
}

}  // namespace

FramesAhead::FramesAhead(const hostkit::Importer& importer, int64_t count, int32_t width,
                         int32_t height, uint32_t pixelFormat)
    : mImporter(importer), mCount(count) {
    const std::size_t workers = WorkersFor(width, height);
    // Each worker's frame and the caller's.
    mSlots.resize(workers + 1);
    for (Slot& slot : mSlots) {
        slot.frame = std::make_unique<opalith::host::Frame>(width, height, pixelFormat);
    }
    for (std::size_t w = 0; w < workers; ++w) mWorkers.emplace_back([this] { Work(); });
}

FramesAhead::~FramesAhead() {
    {
        const std::lock_guard lock(mMutex);
        mStopping = true;
    }
    mChanged.notify_all();
    mWorkers.clear();  // joins each once its frame is drawn
}

void FramesAhead::Work() {
    const auto slots = static_cast<int64_t>(mSlots.size());
    std::unique_lock lock(mMutex);
    for (;;) {
        // Frame i goes into its slot once the caller is done with frame i - slots.
        mChanged.wait(lock, [&] {
            return mStopping || mNextToDraw >= mCount || mNextToDraw < mHandedOut - 1 + slots;
        });
        if (mStopping || mNextToDraw >= mCount) return;
        const int64_t index = mNextToDraw++;
        Slot& slot = mSlots[static_cast<std::size_t>(index % slots)];
        lock.unlock();
        FramePixels pixels;
        std::exception_ptr failure;
        try {
            pixels = DrawFrame(mImporter, *slot.frame);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        slot.pixels = pixels;
        slot.failure = failure;
        slot.drawn = index;
        mChanged.notify_all();
    }
}

FramePixels FramesAhead::Next() {
    std::unique_lock lock(mMutex);
    if (mHandedOut >= mCount) throw std::out_of_range("a frame past the end of the run");
    const int64_t index = mHandedOut++;
    mChanged.notify_all();  // the slot of the frame before is free
    Slot& slot = mSlots[static_cast<std::size_t>(index % static_cast<int64_t>(mSlots.size()))];
    mChanged.wait(lock, [&] { return slot.drawn == index; });
    if (slot.failure) std::rethrow_exception(slot.failure);
    return slot.pixels;
}

}  // namespace barsandtone::clip
