#include "App/VerifyPipeline.h"

#include <sched.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace barsandtone::app {
namespace {

// BARSANDTONE_VERIFY_ONE_THREAD=1 runs the analysis as it runs on one core:
// the way to show that the threads change nothing in the report.
bool OnOneThread() {
    const char* setting = std::getenv("BARSANDTONE_VERIFY_ONE_THREAD");
    if (setting != nullptr && std::string_view(setting) == "1") return true;
    cpu_set_t cores;
    CPU_ZERO(&cores);
    return sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) < 2;
}

// The blocks in flight from the reader to the two that take them, the analysis
// and the loudness: a fixed ring, so that memory stays the same for any
// length of recording.
constexpr std::size_t kSlots = 8;
constexpr std::size_t kSlotFrames = 16384;

struct Slot {
    std::vector<float> samples;
    std::size_t frames = 0;  // 0: the end of its pass
    int pass = 0;
    std::exception_ptr failure;  // the reader's, at the end of its pass
};

// The recording, read ahead on a thread of its own, given to the analysis as
// its sample source and to a loudness meter on a second thread; each pass
// after a Rewind is measured anew, and the last one's loudness is the one
// the analysis asks for.
class Pipeline final : public lineup::ISampleSource, public lineup::ILoudness {
  public:
    Pipeline(lineup::ISampleSource& recording, const std::vector<std::string>& channelNames)
        : mRecording(recording),
          mFormat(recording.Format()),
          mChannels(static_cast<std::size_t>(std::max(1, mFormat.channelCount))),
          mChannelNames(channelNames) {
        for (Slot& slot : mSlots) slot.samples.resize(kSlotFrames * mChannels);
        mReader = std::thread([this] { ReadPasses(); });
        mMeter = std::thread([this] { MeasurePasses(); });
    }

    ~Pipeline() override {
        {
            const std::lock_guard lock(mMutex);
            mStopping = true;
        }
        mChanged.notify_all();
        mReader.join();
        mMeter.join();
    }

    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    lineup::StreamFormat Format() const override { return mFormat; }

    std::size_t Read(std::span<float> interleaved) override {
        std::unique_lock lock(mMutex);
        while (true) {
            mChanged.wait(lock, [&] { return mAnalysed < mWritten; });
            Slot& slot = mSlots[mAnalysed % kSlots];
            if (slot.pass != mPass) {
                Release(mAnalysed, lock);
                continue;
            }
            if (slot.frames == 0) {
                if (slot.failure) std::rethrow_exception(slot.failure);
                return 0;
            }
            // The reader leaves the block alone until both are done with it.
            const std::size_t frames =
                std::min(slot.frames - mTaken, interleaved.size() / mChannels);
            lock.unlock();
            std::copy_n(slot.samples.begin() + static_cast<std::ptrdiff_t>(mTaken * mChannels),
                        frames * mChannels, interleaved.begin());
            lock.lock();
            mTaken += frames;
            if (mTaken == slot.frames) {
                mTaken = 0;
                Release(mAnalysed, lock);
            }
            return frames;
        }
    }

    void Rewind() override {
        {
            const std::lock_guard lock(mMutex);
            ++mPass;
            mTaken = 0;
        }
        mChanged.notify_all();
    }

    std::optional<double> Loudness() override {
        std::unique_lock lock(mMutex);
        mChanged.wait(lock, [&] { return mMeasuredPass == mPass || mMeterFailure; });
        if (mMeterFailure) std::rethrow_exception(mMeterFailure);
        return mLoudness;
    }

  private:
    // A reader of the ring is done with the block at `index`.
    void Release(std::size_t& index, std::unique_lock<std::mutex>& lock) {
        ++index;
        lock.unlock();
        mChanged.notify_all();
        lock.lock();
    }

    void ReadPasses() {
        std::unique_lock lock(mMutex);
        int pass = -1;
        while (true) {
            // A pass starts when the analysis asks for one, and is read to its
            // end unless the analysis asks for the next first.
            mChanged.wait(lock, [&] { return mStopping || mPass != pass; });
            if (mStopping) return;
            pass = mPass;
            lock.unlock();
            std::exception_ptr failure;
            try {
                mRecording.Rewind();
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            bool ended = false;
            while (!ended) {
                mChanged.wait(lock, [&] {
                    return mStopping || mWritten - std::min(mAnalysed, mMeasured) < kSlots;
                });
                if (mStopping) return;
                if (mPass != pass) break;
                Slot& slot = mSlots[mWritten % kSlots];
                lock.unlock();
                std::size_t frames = 0;
                if (!failure) {
                    try {
                        frames = mRecording.Read(slot.samples);
                    } catch (...) {
                        failure = std::current_exception();
                    }
                }
                lock.lock();
                slot.frames = failure ? 0 : frames;
                slot.pass = pass;
                slot.failure = failure;
                ended = slot.frames == 0;
                ++mWritten;
                mChanged.notify_all();
            }
        }
    }

    void MeasurePasses() {
        try {
            std::unique_lock lock(mMutex);
            std::optional<lineup::LoudnessMeter> meter;
            int pass = -1;
            while (true) {
                mChanged.wait(lock, [&] { return mStopping || mMeasured < mWritten; });
                if (mStopping) return;
                const Slot& slot = mSlots[mMeasured % kSlots];
                // A pass the analysis has left needs no loudness.
                if (slot.pass < mPass) {
                    Release(mMeasured, lock);
                    continue;
                }
                if (slot.pass != pass) {
                    pass = slot.pass;
                    meter.emplace(mFormat, mChannelNames);
                }
                if (slot.frames == 0) {
                    mLoudness = meter->Loudness();
                    mMeasuredPass = pass;
                } else {
                    lock.unlock();
                    meter->Add(std::span<const float>(slot.samples).first(slot.frames * mChannels));
                    lock.lock();
                }
                Release(mMeasured, lock);
            }
        } catch (...) {
            const std::lock_guard lock(mMutex);
            mMeterFailure = std::current_exception();
            mMeasured = static_cast<std::size_t>(-1) / 2;  // no longer holds the reader back
            mChanged.notify_all();
        }
    }

    lineup::ISampleSource& mRecording;
    const lineup::StreamFormat mFormat;
    const std::size_t mChannels;
    const std::vector<std::string> mChannelNames;
    std::array<Slot, kSlots> mSlots;

    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mStopping = false;
    int mPass = 0;  // the analysis's
    // Blocks counted since the start: written by the reader, done with by
    // the analysis and by the meter; the ring holds those in between.
    std::size_t mWritten = 0, mAnalysed = 0, mMeasured = 0;
    std::size_t mTaken = 0;  // frames of the analysis's block it has
    int mMeasuredPass = -1;
    std::optional<double> mLoudness;
    std::exception_ptr mMeterFailure;

    std::thread mReader, mMeter;
};

}  // namespace

lineup::LineupReport AnalyseOnCores(lineup::ISampleSource& recording,
                                    const lineup::AnalysisOptions& options) {
    if (OnOneThread()) return lineup::AnalyseLineup(recording, options);
    lineup::AnalysisOptions threaded = options;
    std::vector<std::string> names = options.expectedNames;
    names.resize(static_cast<std::size_t>(std::max(0, recording.Format().channelCount)));
    Pipeline pipeline(recording, names);
    threaded.loudness = &pipeline;
    return lineup::AnalyseLineup(pipeline, threaded);
}

}  // namespace barsandtone::app
