/*
 * Runs one job on several stripes at once, stripe 0 on the calling thread and the others on
 * threads kept between jobs. RunJob publishes the job under the mutex as a new round, and Work
 * runs it once per round. One condition variable serves new rounds, completion and stopping. Calls
 * to RunJob must not overlap, since they share the job and the running count.
 */
#include "Media/StripeThreads.h"

namespace barsandtone::media {

StripeThreads::StripeThreads(int32_t stripes) {
    for (int32_t stripe = 1; stripe < stripes; ++stripe) {
        mThreads.emplace_back([this, stripe] { Work(stripe); });
    }
}

StripeThreads::~StripeThreads() {
    {
        const std::lock_guard lock(mMutex);
        mStopping = true;
    }
    mChanged.notify_all();
    mThreads.clear();
}

void StripeThreads::Work(int32_t stripe) {
    int64_t done = 0;
    std::unique_lock lock(mMutex);
    for (;;) {
        mChanged.wait(lock, [&] { return mStopping || mRound != done; });
        if (mStopping) return;
        done = mRound;
        const void* const context = mContext;
        const JobCall call = mCall;
        lock.unlock();
        std::exception_ptr failure;
        try {
            call(context, stripe);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure && !mFailure) mFailure = failure;
        // Wakes all, as idle workers wait on the same condition as RunJob.
        if (--mRunning == 0) mChanged.notify_all();
    }
}

void StripeThreads::RunJob(const void* context, JobCall call) {
    {
        const std::lock_guard lock(mMutex);
        mContext = context;
        mCall = call;
        mFailure = nullptr;
        mRunning = static_cast<int32_t>(mThreads.size());
        ++mRound;
    }
    mChanged.notify_all();
    std::exception_ptr failure;
    try {
        call(context, 0);
    } catch (...) {
        failure = std::current_exception();
    }
    std::unique_lock lock(mMutex);
    // Waits even when stripe 0 threw, because workers may still be using the caller's context.
    mChanged.wait(lock, [&] { return mRunning == 0; });
    if (!failure) failure = mFailure;
    if (failure) std::rethrow_exception(failure);
}

}  // namespace barsandtone::media
