// Many host threads calling the built module at once: every request gives,
// byte for byte, what the same request gives when it runs alone.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "Opalith/FrameHost.h"
#include "TheModule.h"

namespace {

using testsupport::TheModule;
using Bytes = std::vector<uint8_t>;

// With the 13 jobs below this makes 16 x 6 x 13 = 1248 concurrent runs, 96 of each job.
constexpr int kThreads = 16;
constexpr int kRounds = 6;

// Copies the value's bytes as they lie in memory, so floats are later compared by bit pattern: a
// NaN equals the same NaN, and 0.0 differs from -0.0.
template <class T>
void Append(Bytes& out, const T& value) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof value);
}

// The channel type is derived from the count, so the two fields cannot disagree. Sample rate and
// amplitude are the same for every job, 48000 and 0.25.
constexpr ToneSettings Settings(int32_t channels, int32_t mode, int32_t format,
                                float frequency = 1000.0f) {
    return {1, 48000.0f, ChannelTypeForCount(channels), channels, mode, frequency, 0.25f, format};
}

// The status, then every channel's samples.
Bytes Audio(ToneSettings settings, int64_t startSample, uint32_t count) {
    // The settings come by value, so the request points at a record that belongs to this call
    // alone and no two threads hand the module the same one.
    const auto channels = static_cast<std::size_t>(settings.channelCount);
    // The fill gives a sample that the module leaves untouched a known value, so it adds the same
    // bytes to every run instead of chance memory contents.
    std::vector<std::vector<float>> buffers(channels, std::vector<float>(count, -1.0f));
    std::vector<float*> pointers;
    // Taken only after all buffers exist; the outer vector is not resized afterwards, so the
    // pointers stay valid through the call.
    for (auto& buffer : buffers) pointers.push_back(buffer.data());
    AudioRequest request{startSample, count, pointers.data(), nullptr, &settings};
    Bytes out;
    Append(out, TheModule().RenderAudio(request));
    for (const auto& buffer : buffers) {
        for (float sample : buffer) Append(out, sample);
    }
    return out;
}

// Returns the status, then for each channel all upper values followed by all lower ones. Both
// arrays start at -1, for the same reason as in Audio.
Bytes Peaks(ToneSettings settings, int64_t startSample, float peakRate, int32_t count) {
    const auto channels = static_cast<std::size_t>(settings.channelCount);
    const auto points = static_cast<std::size_t>(count);
    std::vector<std::vector<float>> upper(channels, std::vector<float>(points, -1.0f));
    std::vector<std::vector<float>> lower(channels, std::vector<float>(points, -1.0f));
    std::vector<float*> upperPointers, lowerPointers;
    for (std::size_t c = 0; c < channels; ++c) {
        upperPointers.push_back(upper[c].data());
        lowerPointers.push_back(lower[c].data());
    }
    // The private copy decides only when no stored record comes.
    PeakRequest request{
        &settings,           nullptr, startSample, peakRate, count, upperPointers.data(),
        lowerPointers.data()};
    Bytes out;
    Append(out, TheModule().RenderPeaks(request));
    for (std::size_t c = 0; c < channels; ++c) {
        for (float value : upper[c]) Append(out, value);
        for (float value : lower[c]) Append(out, value);
    }
    return out;
}

// The status, then every picture line.
Bytes Frame(int32_t width, int32_t height, uint32_t pixelFormat) {
    const opalith::host::Frame frame(width, height, pixelFormat);
    // Gives every line known contents before the request, so bytes the module does not write
    // compare equal between runs.
    for (int32_t line = 0; line < height; ++line)
        std::memset(frame.MemoryLine(line), 0xEE, frame.LineBytes());
    FrameRequest request{};
    request.frameWidth = width;
    request.frameHeight = height;
    request.pixelFormat = pixelFormat;
    request.frameHandle = frame.Handle();
    Bytes out;
    Append(out, TheModule().RenderFrame(request));
    for (int32_t line = 0; line < height; ++line) {
        out.insert(out.end(), frame.MemoryLine(line), frame.MemoryLine(line) + frame.LineBytes());
    }
    // The guard check is part of the result too, so a run that damages other guard bytes than the
    // run alone counts as a mismatch.
    Append(out, opalith::host::FirstDamagedGuardByte(frame.Handle()));
    return out;
}

// A private copy's whole life: the record written, the copy it holds, its release.
Bytes ClipLife(const ToneSettings* stored, float proposedRate) {
    ClipInfoRecord record{};
    record.storedSettings = stored;
    record.audioSampleRate = proposedRate;
    Bytes out;
    Append(out, TheModule().DescribeClip(record));
    ToneSettings* copy = record.privateSettings;
    // The copy's contents must be taken before ReleaseSettingsCopy below ends its life.
    Append(out, *copy);
    record.privateSettings = nullptr;  // an address differs from run to run
    Append(out, record);
    Append(out, TheModule().ReleaseSettingsCopy(copy));
    return out;
}

// The request is appended after the call, so whatever the module writes into it is compared along
// with the status.
Bytes SizeQuery() {
    SettingsRequest request{};
    Bytes out;
    Append(out, TheModule().EditSettings(request));
    Append(out, request);
    return out;
}

// Several threads call the same run at once, so it must keep no state of its own; the lambdas
// below capture nothing and build their buffers on each call.
struct Job {
    std::string name;
    std::function<Bytes()> run;
};

std::vector<Job> Jobs() {
    // Static because the job keeps using its address after Jobs() has returned. It is the one
    // settings record that concurrent runs share, and it is const.
    static const ToneSettings kStored51 = Settings(6, 0, 0, 440.0f);
    // clang-format off
    return {
        {"SteadyStereo",        [] { return Audio(Settings(2, 0, 0), 12345, 4800); }},
        {"EbuStereo",           [] { return Audio(Settings(2, 1, 0), 130000, 4800); }},
        {"EbuStereo400",        [] { return Audio(Settings(2, 1, 1), 143000, 2000); }},
        {"EbuMultichannel",     [] { return Audio(Settings(6, 1, 2), 160000, 16000); }},
        {"Blits",               [] { return Audio(Settings(6, 1, 3), 110000, 10000); }},
        {"SteadyPeaksEnvelope", [] { return Peaks(Settings(2, 0, 0), 0, 100.0f, 500); }},
        {"SteadyPeaksSine",     [] { return Peaks(Settings(2, 0, 0, 50.0f), 480, 100.0f, 500); }},
        {"BlitsPeaks",          [] { return Peaks(Settings(6, 1, 3), 0, 10.0f, 134); }},
        {"Frame8Bit",           [] { return Frame(720, 486, opalith::host::kPixelFormatYCbCr8); }},
        {"FrameFloat",          [] { return Frame(384, 216, opalith::host::kPixelFormatYCbCr32f); }},
        {"ClipLifeStored",      [] { return ClipLife(&kStored51, 44100.0f); }},
        {"ClipLifeDefaults",    [] { return ClipLife(nullptr, 96000.0f); }},
        {"SizeQuery",           [] { return SizeQuery(); }},
    };
    // clang-format on
}

TEST(ConcurrentRequests, GiveWhatEachGivesAlone) {
    const std::vector<Job> jobs = Jobs();
    std::vector<Bytes> alone;
    // Finished before the first thread starts; from then on the threads only read these results
    // and need no lock.
    for (const Job& job : jobs) alone.push_back(job.run());

    // Per job, how often a concurrent run differed from the run alone.
    std::vector<std::atomic<int>> mismatches(jobs.size());
    // Holds each thread until all 16 have arrived. The count must equal the number of threads
    // started, or the waiting ones would never go on.
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop goes on changing t; the rest is
        // captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int round = 0; round < kRounds; ++round) {
                // Every thread walks all jobs, each from a different one, so
                // every kind of request overlaps every other.
                for (std::size_t k = 0; k < jobs.size(); ++k) {
                    // With 13 jobs, thread 3 in round 2 starts at job 5 and wraps to job 0 at k =
                    // 8. Each round moves a thread's start on by one.
                    const std::size_t j = (k + static_cast<std::size_t>(t + round)) % jobs.size();
                    // The threads only count; the expectations are left to the main thread.
                    if (jobs[j].run() != alone[j]) ++mismatches[j];
                }
            }
        });
    }
    // The counts are final, and the captured locals free to go, only once every thread has ended.
    for (std::thread& thread : threads) thread.join();
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        EXPECT_EQ(mismatches[j].load(), 0) << jobs[j].name;
    }
}

}  // namespace
