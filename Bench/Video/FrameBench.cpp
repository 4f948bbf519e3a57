// Whole frames drawn by the built module through the host kit, each timed in
// the same iteration as two floors over the same frame memory: memset, and a
// plain streaming-store fill, which is the machine's write bandwidth. Frame and
// floors alternate, so a noisy neighbour slows them alike and the ratios hold.

#include <benchmark/benchmark.h>
#include <emmintrin.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "HostKit/Importer.h"
#include "HostRecords.h"
#include "Opalith/FrameHost.h"

// Counts every allocation of the process, the module's included: a frame must
// allocate nothing.
namespace {
std::atomic<int64_t> gAllocations{0};

void* Allocate(std::size_t bytes) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(bytes == 0 ? 1 : bytes)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t bytes) {
    return Allocate(bytes);
}
void* operator new[](std::size_t bytes) {
    return Allocate(bytes);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using Clock = std::chrono::steady_clock;

const barsandtone::hostkit::Importer& TheModule() {
    static const barsandtone::hostkit::Importer importer;
    return importer;
}

// Non-temporal 16-byte stores over whole cache lines; the frame memory is
// 64-byte aligned and, at these sizes, a whole number of cache lines.
void StreamingFill(uint8_t* bytes, std::size_t size, uint8_t value) {
    const __m128i vector = _mm_set1_epi8(static_cast<char>(value));
    for (std::size_t i = 0; i < size; i += 64) {
        auto* line = reinterpret_cast<__m128i*>(bytes + i);
        _mm_stream_si128(line, vector);
        _mm_stream_si128(line + 1, vector);
        _mm_stream_si128(line + 2, vector);
        _mm_stream_si128(line + 3, vector);
    }
    _mm_sfence();
}

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// What the frames of one benchmark are made of.
struct Case {
    int32_t width;
    int32_t height;
    uint32_t pixelFormat;
    int32_t rowBytes;  // opalith::host::kChosenRowBytes, or tight lines
};

// Every timed pass starts from the same state: the frame memory written back and
// out of the caches, as a host buffer last written long ago.
void Evict(uint8_t* memory, std::size_t bytes) {
    StreamingFill(memory, bytes, 0);
}

void RenderFrame(benchmark::State& state, Case c) {
    const opalith::host::Frame frame(c.width, c.height, c.pixelFormat, c.rowBytes);
    uint8_t* const memory = frame.MemoryLine(0);
    // The floors fill the whole memory, line padding included.
    const std::size_t bytes =
        static_cast<std::size_t>(c.height) * static_cast<std::size_t>(frame.Description().rowBytes);
    if (bytes % 64 != 0) {
        state.SkipWithError("the frame memory is no whole number of cache lines");
        return;
    }

    FrameRequest request{};
    request.frameWidth = c.width;
    request.frameHeight = c.height;
    request.pixelFormat = c.pixelFormat;
    request.frameHandle = frame.Handle();
    const barsandtone::hostkit::Importer& module = TheModule();
    std::memset(memory, 0, bytes);  // the pages exist before the first timing
    if (module.RenderFrame(request) != 0) {
        state.SkipWithError("the module refused the frame");
        return;
    }

    double frameSeconds = 0, memsetSeconds = 0, streamSeconds = 0;
    const int64_t allocationsBefore = gAllocations.load();
    for (auto _ : state) {
        Evict(memory, bytes);
        const Clock::time_point t0 = Clock::now();
        std::memset(memory, 0x5A, bytes);
        benchmark::ClobberMemory();
        const Clock::time_point t1 = Clock::now();
        Evict(memory, bytes);
        const Clock::time_point t2 = Clock::now();
        StreamingFill(memory, bytes, 0x3C);
        const Clock::time_point t3 = Clock::now();
        Evict(memory, bytes);
        const Clock::time_point t4 = Clock::now();
        module.RenderFrame(request);
        benchmark::ClobberMemory();
        const Clock::time_point t5 = Clock::now();
        memsetSeconds += Seconds(t0, t1);
        streamSeconds += Seconds(t2, t3);
        frameSeconds += Seconds(t4, t5);
        state.SetIterationTime(Seconds(t4, t5));
    }
    const auto allocations = static_cast<double>(gAllocations.load() - allocationsBefore);

    const auto iterations = static_cast<double>(state.iterations());
    state.counters["frame_ms"] = 1e3 * frameSeconds / iterations;
    state.counters["memset_ms"] = 1e3 * memsetSeconds / iterations;
    state.counters["stream_ms"] = 1e3 * streamSeconds / iterations;
    state.counters["x_memset"] = frameSeconds / memsetSeconds;
    state.counters["x_stream"] = frameSeconds / streamSeconds;
    state.counters["allocs"] = allocations / iterations;
}

constexpr uint32_t kFloat = PixelFormatYCbCr32f;
constexpr uint32_t k8Bit = PixelFormatYCbCr8;
constexpr int32_t kChosen = opalith::host::kChosenRowBytes;

// Frames as the host makes them, then float frames with tight lines, whose row
// distance is a multiple of 2048 bytes: the lines of a ramp column then share a
// few cache sets and evict each other.
struct NamedCase {
    const char* name;
    Case frame;
};
const NamedCase kCases[] = {
    {"RenderFrame/YCbCr32f/1920x1080", {1920, 1080, kFloat, kChosen}},
    {"RenderFrame/YCbCr32f/3840x2160", {3840, 2160, kFloat, kChosen}},
    {"RenderFrame/YCbCr8/720x486", {720, 486, k8Bit, kChosen}},
    {"RenderFrame/YCbCr32f/1920x1080/tight", {1920, 1080, kFloat, 1920 * 16}},
    {"RenderFrame/YCbCr32f/3840x2160/tight", {3840, 2160, kFloat, 3840 * 16}},
};

const bool kRegistered = [] {
    for (const NamedCase& c : kCases) {
        benchmark::RegisterBenchmark(c.name, RenderFrame, c.frame)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
