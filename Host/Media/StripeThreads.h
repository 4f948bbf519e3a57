#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace barsandtone::media {

// Threads kept for one job after another, each job run over a few stripes
// at once, so that the work of a frame costs no thread (and no stack) of its
// own. [one thread calls; the threads are its own]
class StripeThreads {
  public:
    // Runs `stripes` stripes at once: the caller's thread and stripes - 1 of its own.
    explicit StripeThreads(int32_t stripes);
    ~StripeThreads();
    StripeThreads(const StripeThreads&) = delete;
    StripeThreads& operator=(const StripeThreads&) = delete;

    int32_t Stripes() const { return static_cast<int32_t>(mThreads.size()) + 1; }

    // Runs job(0) to job(Stripes() - 1), each on its own thread, and returns
    // when all are done; rethrows the first failure. Allocates nothing.
    template <class Job>
    void Run(const Job& job) {
        RunJob(&job, [](const void* context, int32_t stripe) {
            (*static_cast<const Job*>(context))(stripe);
        });
    }

  private:
    using JobCall = void (*)(const void* context, int32_t stripe);

    void RunJob(const void* context, JobCall call);
    void Work(int32_t stripe);

    std::mutex mMutex;
    std::condition_variable mChanged;
    const void* mContext = nullptr;
    JobCall mCall = nullptr;
    int64_t mRound = 0;    // of the job in hand; each thread runs every round once
    int32_t mRunning = 0;  // threads of this round still at work
    std::exception_ptr mFailure;
    bool mStopping = false;
    std::vector<std::jthread> mThreads;
};

}  // namespace barsandtone::media
