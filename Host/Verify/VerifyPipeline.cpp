#include "Verify/VerifyPipeline.h"

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace barsandtone::verify {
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

// The loudness meters, each on a thread of its own beside the reader and the
// analysis. Two bring the loudness down to the analysis's own time; more only
// take turns with it for the cores (on four: 513x real time with two, 500x
// with three).
constexpr int kMeterThreads = 2;

// The blocks in flight from the reader to those that take them, the analysis
// and the loudness meters: a fixed ring, so that memory stays the same for
// any length of recording, long enough that each meter has a segment of its
// own in it. Where that would pass 32 MiB (many channels at a high rate), the
// meters take turns instead.
constexpr std::size_t kSlotFrames = 16384;
constexpr std::size_t kMostRingBytes = std::size_t{32} << 20;

std::size_t SlotsFor(int meters, std::size_t segmentFrames, std::size_t channels) {
    const std::size_t most = kMostRingBytes / (kSlotFrames * channels * sizeof(float));
    const std::size_t wanted = static_cast<std::size_t>(meters) * segmentFrames / kSlotFrames + 2;
    return std::max<std::size_t>(8, meters < 2 ? 8 : std::min(wanted, most));
}

struct Slot {
    std::vector<float> samples;
    std::size_t frames = 0;  // 0: the end of its pass
    int pass = 0;
    std::exception_ptr failure;  // the reader's, at the end of its pass
};

// The recording, read ahead on a thread of its own, given to the analysis as
// its sample source and to loudness meters on threads of their own; each pass
// after a Rewind is measured anew, and the last one's loudness is the one the
// analysis asks for.
class Pipeline final : public lineup::ISampleSource, public lineup::ILoudness {
  public:
    Pipeline(lineup::ISampleSource& recording, const std::vector<std::string>& channelNames,
             int meters)
        : mRecording(recording),
          mFormat(recording.Format()),
          mChannels(static_cast<std::size_t>(std::max(1, mFormat.channelCount))),
          mChannelNames(channelNames),
          mMeters(std::max(1, meters)),
          mSlots(SlotsFor(mMeters, lineup::SplitLoudness::SegmentFrames(mFormat), mChannels)),
          mMeasured(static_cast<std::size_t>(mMeters), 0) {
        for (Slot& slot : mSlots) slot.samples.resize(kSlotFrames * mChannels);
        mReader = std::thread([this] { ReadPasses(); });
        for (int part = 0; part < mMeters; ++part)
            mMeterThreads.emplace_back([this, part] { MeasurePasses(part); });
    }

    ~Pipeline() override {
        {
            const std::lock_guard lock(mMutex);
            mStopping = true;
        }
        mChanged.notify_all();
        mReader.join();
        for (std::thread& meter : mMeterThreads) meter.join();
    }

    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    StreamFormat Format() const override { return mFormat; }

    std::size_t Read(std::span<float> interleaved) override {
        std::unique_lock lock(mMutex);
        while (true) {
            mChanged.wait(lock, [&] { return mAnalysed < mWritten; });
            Slot& slot = mSlots[mAnalysed % mSlots.size()];
            if (slot.pass != mPass) {
                Release(mAnalysed, lock);
                continue;
            }
            if (slot.frames == 0) {
                if (slot.failure) std::rethrow_exception(slot.failure);
                return 0;
            }
            // The reader leaves the block alone until all are done with it.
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
    // A pass's meters, one part for each meter thread.
    struct PassMeters {
        PassMeters(int pass_, StreamFormat format, const std::vector<std::string>& names, int parts)
            : pass(pass_), split(format, names, parts) {}
        int pass;
        lineup::SplitLoudness split;
        int partsEnded = 0;
    };

    // A reader of the ring is done with the block at `index`.
    void Release(std::size_t& index, std::unique_lock<std::mutex>& lock) {
        ++index;
        lock.unlock();
        mChanged.notify_all();
        lock.lock();
    }

    // The block the slowest of those that take the blocks is at.
    std::size_t Slowest() const {
        return std::min(mAnalysed, *std::min_element(mMeasured.begin(), mMeasured.end()));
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
                mChanged.wait(lock,
                              [&] { return mStopping || mWritten - Slowest() < mSlots.size(); });
                if (mStopping) return;
                if (mPass != pass) break;
                Slot& slot = mSlots[mWritten % mSlots.size()];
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

    // The meters of `pass`, made by whichever meter thread gets there first
    // in place of those of the pass before; null once stopping.
    PassMeters* MetersFor(int pass, std::unique_lock<std::mutex>& lock) {
        const auto made = [&] { return mPassMeters && mPassMeters->pass == pass; };
        // No meter may be measuring meanwhile: libebur128 sets constants of its
        // own anew in each meter it makes, and its meters read them.
        mChanged.wait(lock, [&] { return mStopping || made() || mAdding == 0; });
        if (mStopping) return nullptr;
        if (!made())
            mPassMeters = std::make_unique<PassMeters>(pass, mFormat, mChannelNames, mMeters);
        return mPassMeters.get();
    }

    void MeasurePasses(int part) {
        std::size_t& measured = mMeasured[static_cast<std::size_t>(part)];
        bool adding = false;
        try {
            std::unique_lock lock(mMutex);
            while (true) {
                mChanged.wait(lock, [&] { return mStopping || measured < mWritten; });
                if (mStopping) return;
                const Slot& slot = mSlots[measured % mSlots.size()];
                // A pass the analysis has left needs no loudness.
                if (slot.pass < mPass) {
                    Release(measured, lock);
                    continue;
                }
                PassMeters* meters = MetersFor(slot.pass, lock);
                if (meters == nullptr) return;
                if (slot.frames == 0) {
                    if (++meters->partsEnded == mMeters) {
                        mLoudness = meters->split.Loudness();
                        mMeasuredPass = meters->pass;
                    }
                } else {
                    ++mAdding;
                    adding = true;
                    lock.unlock();
                    meters->split.Add(
                        part, std::span<const float>(slot.samples).first(slot.frames * mChannels));
                    lock.lock();
                    adding = false;
                    --mAdding;
                }
                Release(measured, lock);
            }
        } catch (...) {
            const std::lock_guard lock(mMutex);
            if (adding) --mAdding;
            mMeterFailure = std::current_exception();
            measured = static_cast<std::size_t>(-1) / 2;  // no longer holds the reader back
            mChanged.notify_all();
        }
    }

    lineup::ISampleSource& mRecording;
    const StreamFormat mFormat;
    const std::size_t mChannels;
    const std::vector<std::string> mChannelNames;
    const int mMeters;
    std::vector<Slot> mSlots;

    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mStopping = false;
    int mPass = 0;  // the analysis's
    // Blocks counted since the start: written by the reader, done with by
    // the analysis and by each meter; the ring holds those in between.
    std::size_t mWritten = 0, mAnalysed = 0;
    std::vector<std::size_t> mMeasured;
    std::size_t mTaken = 0;                   // frames of the analysis's block it has
    std::unique_ptr<PassMeters> mPassMeters;  // replaced while no meter measures
    int mAdding = 0;                          // meters measuring a block
    int mMeasuredPass = -1;
    std::optional<double> mLoudness;
    std::exception_ptr mMeterFailure;

    std::thread mReader;
    std::vector<std::thread> mMeterThreads;
};

}  // namespace

lineup::LineupReport AnalyseOnCores(lineup::ISampleSource& recording,
                                    const lineup::AnalysisOptions& options) {
    if (OnOneThread()) return lineup::AnalyseLineup(recording, options);
    lineup::AnalysisOptions threaded = options;
    std::vector<std::string> names = options.expectedNames;
    names.resize(static_cast<std::size_t>(std::max(0, recording.Format().channelCount)));
    Pipeline pipeline(recording, names, kMeterThreads);
    threaded.loudness = &pipeline;
    return lineup::AnalyseLineup(pipeline, threaded);
}

}  // namespace barsandtone::verify
