#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Base/ClipPictures.h"
#include "HostKit/Importer.h"
#include "Opalith/FrameHost.h"

namespace barsandtone::clip {

// A run of `count` frames of one size and format, each asked of the module
// (DrawFrame) as a host's playback threads ask: one or two workers have the
// module draw the next frames while the caller works on the one it has, and
// the caller gets them in order. Exactly `count` frames are asked for.
// [one thread, besides its own workers]
class FramesAhead {
  public:
    FramesAhead(const hostkit::Importer& importer, int64_t count, int32_t width, int32_t height,
                uint32_t pixelFormat);
    ~FramesAhead();
    FramesAhead(const FramesAhead&) = delete;
    FramesAhead& operator=(const FramesAhead&) = delete;

    // The next frame of the run, valid until the next call; the module then
    // draws another into its memory. Raises what the module's request raised
    // (HostError when it refused), and std::out_of_range past the last frame.
    FramePixels Next();

  private:
    struct Slot {
        std::unique_ptr<opalith::host::Frame> frame;
        int64_t drawn = -1;  // the frame of the run it holds, once drawn
        FramePixels pixels;
        std::exception_ptr failure;
    };

    void Work();

    const hostkit::Importer& mImporter;
    const int64_t mCount;
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<Slot> mSlots;  // frame i in slot i % size
    int64_t mNextToDraw = 0;
    int64_t mHandedOut = 0;  // frames given to the caller; the last is in use
    bool mStopping = false;
    std::vector<std::jthread> mWorkers;
};

}  // namespace barsandtone::clip
