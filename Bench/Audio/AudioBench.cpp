// Line-up tone audio beside its floors, in one run:
// - audio requests of 4096 samples on six channels at 48000 Hz through the
//   built module, beside one libm sin per sample into one buffer plus memcpy
//   of the span to the other five;
// - the vector operations on 4096 floats beside memcpy, a plain loop and
//   memset.
// After the runs the program prints each figure as the ratio of its time to
// its floor's (medians when repetitions are asked for), and counts heap
// allocations per audio request. BARSANDTONE_SINE_PATH=sse2 in the
// environment holds the module to its SSE2 sine path.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "HostKit/Importer.h"
#include "Primitives/VectorOps.h"
#include "ToneSettings.h"

// Every heap allocation of the process, the module's included.
namespace {
std::atomic<int64_t> gAllocations{0};
}  // namespace

// Out of line, so that no caller sees the malloc behind the new it pairs with
// free.
[[gnu::noinline]] void* operator new(std::size_t bytes) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(bytes != 0 ? bytes : 1)) return block;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* block) noexcept {
    std::free(block);
}
[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

namespace {

constexpr int64_t kSamples = 4096;
constexpr int kChannels = 6;
// Requests walk a minute of the clip, then start again: every part of each
// sequence's cycle is measured.
constexpr int64_t kWalk = 48000 * 60;

const barsandtone::hostkit::Importer& Module() {
    static const barsandtone::hostkit::Importer importer;
    return importer;
}

// Buffers in one arena, 16-byte aligned, half a page apart beyond their
// length. Buffers whose addresses differ by a few bytes more than a multiple
// of 4096 slow the string-copy memcpy of some processors many times over,
// which would flatter every ratio against it.
class Arena {
  public:
    explicit Arena(int buffers) : mStorage(static_cast<std::size_t>(buffers * kStride + 4), 0.0f) {}
    float* Buffer(int i) {
        const auto address = reinterpret_cast<std::uintptr_t>(mStorage.data());
        return mStorage.data() + (16 - address % 16) % 16 / sizeof(float) + i * kStride;
    }

  private:
    static constexpr int64_t kStride = kSamples + 512;
    std::vector<float> mStorage;
};

struct SixChannels {
    SixChannels() {
        for (int c = 0; c < kChannels; ++c) pointers[c] = arena.Buffer(c);
    }
    Arena arena{kChannels};
    float* pointers[kChannels];
};

ToneSettings Settings(int32_t mode, int32_t format) {
    ToneSettings settings = kDefaultToneSettings;
    settings.channelCount = kChannels;
    settings.channelType = kChannelType51;
    settings.mode = mode;
    settings.identifierFormat = format;
    return settings;
}

void BM_RenderAudio(benchmark::State& state, ToneSettings settings) {
    SixChannels channels;
    AudioRequest request{};
    request.sampleCount = kSamples;
    request.channelBuffers = channels.pointers;
    request.storedSettings = &settings;
    Module().RenderAudio(request);  // the pools fill once
    int64_t start = 0;
    const int64_t allocationsBefore = gAllocations.load();
    for (auto _ : state) {
        request.startSample = start;
        benchmark::DoNotOptimize(Module().RenderAudio(request));
        benchmark::ClobberMemory();
        start = (start + kSamples) % kWalk;
    }
    const auto requests = static_cast<double>(state.iterations());
    state.counters["allocs/request"] =
        static_cast<double>(gAllocations.load() - allocationsBefore) / requests;
    state.counters["frames/s"] =
        benchmark::Counter(requests * kSamples, benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_RenderAudio, SteadyTone, Settings(kModeSteadyTone, kEbuStereo1000));
BENCHMARK_CAPTURE(BM_RenderAudio, EbuMultichannel,
                  Settings(kModeIdentifyChannels, kEbuMultichannel));
BENCHMARK_CAPTURE(BM_RenderAudio, Blits, Settings(kModeIdentifyChannels, kBlits));

// The floor: one sine per sample, phase from the absolute index, into one
// buffer; the span copied to the other five.
void BM_FloorSinePlusMemcpy(benchmark::State& state) {
    SixChannels channels;
    const double twoPi = 6.2831854820251465;
    const double increment = 1000.0 / 48000.0;
    const double step = increment * twoPi;
    int64_t start = 0;
    for (auto _ : state) {
        const double x = static_cast<double>(start) * increment;
        double angle = (x - std::trunc(x)) * twoPi;
        float* out = channels.pointers[0];
        for (int64_t i = 0; i < kSamples; ++i) {
            out[i] = static_cast<float>(std::sin(angle) * 0.25);
            angle += step;
        }
        for (int c = 1; c < kChannels; ++c)
            std::memcpy(channels.pointers[c], out, kSamples * sizeof(float));
        benchmark::ClobberMemory();
        start = (start + kSamples) % kWalk;
    }
    state.counters["frames/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kSamples, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FloorSinePlusMemcpy);

struct Vectors {
    Vectors() {
        for (int64_t i = 0; i < kSamples; ++i) source[i] = static_cast<float>(i) * 0.001f - 2.0f;
    }
    Arena arena{2};
    float* source = arena.Buffer(0);
    float* destination = arena.Buffer(1);
};

void BM_VectorCopy(benchmark::State& state) {
    Vectors v;
    for (auto _ : state) {
        benchmark::DoNotOptimize(VectorCopy(v.source, v.destination, kSamples));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_VectorCopy);

void BM_FloorMemcpy(benchmark::State& state) {
    Vectors v;
    for (auto _ : state) {
        std::memcpy(v.destination, v.source, kSamples * sizeof(float));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FloorMemcpy);

void BM_VectorScaleNegate(benchmark::State& state) {
    Vectors v;
    for (auto _ : state) {
        benchmark::DoNotOptimize(VectorScale(v.source, -1.0f, v.destination, kSamples));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_VectorScaleNegate);

void BM_FloorPlainScaleLoop(benchmark::State& state) {
    Vectors v;
    float opaque = -1.0f;
    benchmark::DoNotOptimize(opaque);  // a factor the compiler cannot fold
    const float factor = opaque;
    for (auto _ : state) {
        const float* from = v.source;
        float* to = v.destination;
        for (int64_t i = 0; i < kSamples; ++i) to[i] = from[i] * factor;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FloorPlainScaleLoop);

void BM_VectorZero(benchmark::State& state) {
    Vectors v;
    for (auto _ : state) {
        benchmark::DoNotOptimize(VectorZero(v.destination, kSamples));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_VectorZero);

void BM_FloorMemset(benchmark::State& state) {
    Vectors v;
    for (auto _ : state) {
        std::memset(v.destination, 0, kSamples * sizeof(float));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FloorMemset);

// Keeps each benchmark's time (the median of repetitions when there are any)
// for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.run_name.function_name + Suffix(run.run_name.args);
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") mMedians[name] = run.GetAdjustedRealTime();
            } else {
                mSingles[name] = run.GetAdjustedRealTime();
            }
        }
    }

    void PrintRatios() const {
        struct Pair {
            const char* figure;
            const char* measured;
            const char* floor;
            const char* goal;
        };
        const Pair pairs[] = {
            {"RenderAudio steady tone", "BM_RenderAudio/SteadyTone", "BM_FloorSinePlusMemcpy",
             "0.40 AVX2, 0.65 SSE2"},
            {"RenderAudio EBU multichannel", "BM_RenderAudio/EbuMultichannel",
             "BM_FloorSinePlusMemcpy", "0.70"},
            {"RenderAudio BLITS", "BM_RenderAudio/Blits", "BM_FloorSinePlusMemcpy", "0.40"},
            {"VectorCopy", "BM_VectorCopy", "BM_FloorMemcpy", "1.10"},
            {"VectorScale by -1.0", "BM_VectorScaleNegate", "BM_FloorPlainScaleLoop", "1.10"},
            {"VectorZero", "BM_VectorZero", "BM_FloorMemset", "1.10"},
        };
        std::printf("\n%-30s %10s  %s\n", "figure / floor", "ratio", "goal");
        for (const Pair& pair : pairs) {
            const double measured = Time(pair.measured);
            const double floor = Time(pair.floor);
            if (measured <= 0.0 || floor <= 0.0) continue;
            std::printf("%-30s %10.3f  %s\n", pair.figure, measured / floor, pair.goal);
        }
    }

  private:
    static std::string Suffix(const std::string& args) { return args.empty() ? "" : "/" + args; }

    double Time(const std::string& name) const {
        if (auto it = mMedians.find(name); it != mMedians.end()) return it->second;
        if (auto it = mSingles.find(name); it != mSingles.end()) return it->second;
        return 0.0;
    }

    std::map<std::string, double> mMedians;
    std::map<std::string, double> mSingles;
};

}  // namespace

int main(int argc, char** argv) {
    // The module reads it when it is loaded: "sse2" or "scalar" caps its sine path.
    const char* sinePath = std::getenv("BARSANDTONE_SINE_PATH");
    benchmark::AddCustomContext("BARSANDTONE_SINE_PATH", sinePath != nullptr ? sinePath : "");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
