/*
 * Reads a recording once and gives each block to several takers, either in turn on one thread or
 * through a bounded ring shared by threads. In the ring the calling thread reads and each taker
 * has its own thread, all waiting on one mutex and one condition variable. Block counts only grow,
 * and their remainder by the ring's size picks the slot. A block of 0 frames marks the end, and a
 * failure on any side is stored, wakes the others and is rethrown after all have joined.
 */
#include "Verify/SoundReading.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace barsandtone::verify {
namespace {

struct Slot {
    std::vector<float> samples;
    std::size_t frames = 0;  // 0: the end
};

// The ring between the reader and the takers. Blocks are counted from the
// first: the reader has written `written`, taker t is done with `taken[t]`,
// and the ring holds those in between.
class Ring {
  public:
    Ring(std::size_t slots, std::size_t channels, std::size_t takers)
        : mChannels(channels), mSlots(std::max<std::size_t>(2, slots)), mTaken(takers, 0) {
        // Every slot gets its full size here, so the ring's memory does not grow while reading.
        for (Slot& slot : mSlots) slot.samples.resize(kReadingBlockFrames * channels);
    }

    void Read(const BlockReader& read) {
        try {
            while (true) {
                Slot* slot = NextFree();
                if (slot == nullptr) return;
                // Filled without the lock: no taker can see the slot until Publish counts it. The
                // min keeps the later first() within the block.
                slot->frames = std::min(read(slot->samples), kReadingBlockFrames);
                const bool end = slot->frames == 0;
                Publish();
                if (end) return;
            }
        } catch (...) {
            Fail(std::current_exception());
        }
    }

    void Take(std::size_t taker, const BlockTaker& take) {
        try {
            while (const Slot* slot = NextFull(taker)) {
                if (slot->frames == 0) return;
                take(std::span<const float>(slot->samples).first(slot->frames * mChannels));
                // Only after `take` returns, because the reader may overwrite the slot once every
                // taker is done with it.
                Done(taker);
            }
        } catch (...) {
            Fail(std::current_exception());
        }
    }

    // Reads mFailure without the lock, so it may be called only after the taker threads have
    // joined.
    void RethrowFailure() const {
        if (mFailure) std::rethrow_exception(mFailure);
    }

  private:
    // The slot the reader may fill next once every taker is done with it;
    // null once a failure stops the reading.
    Slot* NextFree() {
        std::unique_lock lock(mMutex);
        mChanged.wait(lock, [&] {
            // The slowest taker decides. With 8 slots, 10 written and the slowest at 2, the ring
            // is full; once it reaches 3, the reader gets slot 10 % 8 = 2.
            return mFailure ||
                   mWritten - *std::min_element(mTaken.begin(), mTaken.end()) < mSlots.size();
        });
        return mFailure ? nullptr : &mSlots[mWritten % mSlots.size()];
    }

    void Publish() {
        {
            const std::lock_guard lock(mMutex);
            ++mWritten;
        }
        // Reader and takers share this variable, so waking just one thread could wake one that
        // still cannot go on.
        mChanged.notify_all();
    }

    // The next block for `taker`; null once a failure stops the reading.
    const Slot* NextFull(std::size_t taker) {
        std::unique_lock lock(mMutex);
        mChanged.wait(lock, [&] { return mFailure || mTaken[taker] < mWritten; });
        return mFailure ? nullptr : &mSlots[mTaken[taker] % mSlots.size()];
    }

    void Done(std::size_t taker) {
        {
            const std::lock_guard lock(mMutex);
            ++mTaken[taker];
        }
        mChanged.notify_all();
    }

    void Fail(std::exception_ptr failure) {
        {
            const std::lock_guard lock(mMutex);
            // Later failures are dropped, so the caller gets the first.
            if (!mFailure) mFailure = failure;
        }
        mChanged.notify_all();
    }

    const std::size_t mChannels;
    std::vector<Slot> mSlots;
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::size_t mWritten = 0;
    std::vector<std::size_t> mTaken;
    std::exception_ptr mFailure;
};

void ReadOnOneThread(const BlockReader& read, std::size_t channels,
                     std::span<const BlockTaker> takers) {
    std::vector<float> block(kReadingBlockFrames * channels);
    while (const std::size_t frames = std::min(read(block), kReadingBlockFrames)) {
        for (const BlockTaker& take : takers)
            take(std::span<const float>(block).first(frames * channels));
    }
}

}  // namespace

void ReadOnce(const BlockReader& read, int channels, std::span<const BlockTaker> takers,
              bool oneThread, std::size_t slots) {
    // A channel count below 1 is taken as 1, so a block never has size 0.
    const auto width = static_cast<std::size_t>(std::max(1, channels));
    if (oneThread) {
        ReadOnOneThread(read, width, takers);
        return;
    }
    Ring ring(slots, width, takers.size());
    {
        // The threads use the ring by reference, so it is declared outside this scope; leaving the
        // scope joins them before the ring goes.
        std::vector<std::jthread> threads;
        for (std::size_t t = 0; t < takers.size(); ++t)
            threads.emplace_back([&ring, &takers, t] { ring.Take(t, takers[t]); });
        ring.Read(read);
    }
    ring.RethrowFailure();
}

}  // namespace barsandtone::verify
