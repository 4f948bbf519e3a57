// What the integrated loudness costs verify, and whether the way libebur128
// is fed changes that. A minute of six channels at 48000 Hz (L R C LFE Ls Rs,
// the LFE left out of the loudness as verify leaves it out) goes to
// libebur128 as verify gives it (floats, blocks of 8192 frames,
// EBUR128_MODE_I), then in smaller and larger blocks, as doubles and as ints,
// and with the histogram; beside the K-weighting filter alone (the momentary
// mode, which sums no gating blocks as the samples arrive), a plain pass over
// the same samples, and libsndfile reading the minute from a 24-bit WAV as
// verify reads it, and split over two meters as verify's threads measure it.
// Each run reports "realtime", seconds of audio per second,
// and its label the loudness found.

#include <benchmark/benchmark.h>
#include <ebur128.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "Lineup/Sound/Loudness.h"

namespace {

constexpr int kRate = 48000;
constexpr int kChannels = 6;
constexpr double kSeconds = 60.0;
constexpr std::size_t kFrames = static_cast<std::size_t>(kRate * kSeconds);
constexpr std::size_t kVerifyBlock = 8192;

// A tone of its own on each channel, 12 dB below full scale.
const std::vector<float>& Minute() {
    static const std::vector<float> samples = [] {
        std::vector<float> interleaved(kFrames * kChannels);
        for (std::size_t i = 0; i < kFrames; ++i) {
            for (int c = 0; c < kChannels; ++c) {
                const double hz = 200.0 * (c + 1);
                interleaved[i * kChannels + static_cast<std::size_t>(c)] = static_cast<float>(
                    0.25 * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / kRate));
            }
        }
        return interleaved;
    }();
    return samples;
}

template <class T>
std::vector<T> Converted(double scale) {
    std::vector<T> converted;
    for (const float x : Minute()) converted.push_back(static_cast<T>(x * scale));
    return converted;
}

enum class Sample { kFloat, kDouble, kInt };

struct Feeding {
    Sample sample;
    std::size_t block;  // frames a call
    int mode;
};

// The minute in the form asked for, made once.
const void* MinuteAs(Sample sample) {
    static const std::vector<double> doubles = Converted<double>(1.0);
    static const std::vector<int> ints = Converted<int>(2147483647.0);
    switch (sample) {
        case Sample::kFloat: return Minute().data();
        case Sample::kDouble: return doubles.data();
        case Sample::kInt: return ints.data();
    }
    return nullptr;
}

void AddFrames(ebur128_state* meter, Sample sample, const void* minute, std::size_t from,
               std::size_t frames) {
    const std::size_t at = from * kChannels;
    switch (sample) {
        case Sample::kFloat:
            ebur128_add_frames_float(meter, static_cast<const float*>(minute) + at, frames);
            break;
        case Sample::kDouble:
            ebur128_add_frames_double(meter, static_cast<const double*>(minute) + at, frames);
            break;
        case Sample::kInt:
            ebur128_add_frames_int(meter, static_cast<const int*>(minute) + at, frames);
            break;
    }
}

void Loudness(benchmark::State& state, Feeding feeding) {
    // The weights verify gives the channels of a 5.1 recording.
    const int weights[kChannels] = {EBUR128_LEFT,   EBUR128_RIGHT,         EBUR128_CENTER,
                                    EBUR128_UNUSED, EBUR128_LEFT_SURROUND, EBUR128_RIGHT_SURROUND};
    const void* minute = MinuteAs(feeding.sample);
    double lufs = 0.0;
    for (auto _ : state) {
        ebur128_state* meter = ebur128_init(kChannels, kRate, feeding.mode);
        for (unsigned c = 0; c < kChannels; ++c) ebur128_set_channel(meter, c, weights[c]);
        for (std::size_t at = 0; at < kFrames; at += feeding.block) {
            AddFrames(meter, feeding.sample, minute, at, std::min(feeding.block, kFrames - at));
        }
        if ((feeding.mode & EBUR128_MODE_I) == EBUR128_MODE_I)
            ebur128_loudness_global(meter, &lufs);
        benchmark::DoNotOptimize(lufs);
        ebur128_destroy(&meter);
    }
    state.counters["realtime"] = benchmark::Counter(
        kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    if ((feeding.mode & EBUR128_MODE_I) == EBUR128_MODE_I) {
        char label[32];
        std::snprintf(label, sizeof label, "%.4f LUFS", lufs);
        state.SetLabel(label);
    }
}

// clang-format off
BENCHMARK_CAPTURE(Loudness, AsVerifyFeedsIt,  Feeding{Sample::kFloat,  kVerifyBlock, EBUR128_MODE_I})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Loudness, BlocksOf64,       Feeding{Sample::kFloat,  64,           EBUR128_MODE_I})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Loudness, BlocksOf100ms,    Feeding{Sample::kFloat,  kRate / 10,   EBUR128_MODE_I})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Loudness, TheMinuteAtOnce,  Feeding{Sample::kFloat,  kFrames,      EBUR128_MODE_I})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Loudness, Doubles,          Feeding{Sample::kDouble, kVerifyBlock, EBUR128_MODE_I})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Loudness, Ints,             Feeding{Sample::kInt,    kVerifyBlock, EBUR128_MODE_I})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Loudness, WithHistogram,    Feeding{Sample::kFloat,  kVerifyBlock, EBUR128_MODE_I | EBUR128_MODE_HISTOGRAM})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Loudness, FilterAlone,      Feeding{Sample::kFloat,  kVerifyBlock, EBUR128_MODE_M})->Unit(benchmark::kMillisecond);
// clang-format on

// verify's two meter threads: the minute cut into segments of 3 s dealt to
// two meters, each given the whole minute, one after the other; the time is
// their work together, the run-ups before their segments included.
void SplitInTwo(benchmark::State& state) {
    const std::vector<std::string> names = {"L", "R", "C", "LFE", "Ls", "Rs"};
    const std::span<const float> minute(Minute());
    std::optional<double> lufs;
    for (auto _ : state) {
        barsandtone::lineup::SplitLoudness split({kRate, kChannels}, names, 2);
        for (int part = 0; part < 2; ++part) {
            for (std::size_t at = 0; at < minute.size(); at += 16384 * kChannels)
                split.Add(part, minute.subspan(at, std::min<std::size_t>(16384 * kChannels,
                                                                         minute.size() - at)));
        }
        lufs = split.Loudness();
        benchmark::DoNotOptimize(lufs);
    }
    state.counters["realtime"] = benchmark::Counter(
        kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    char label[32];
    std::snprintf(label, sizeof label, "%.4f LUFS", lufs.value_or(0.0));
    state.SetLabel(label);
}
BENCHMARK(SplitInTwo)->Unit(benchmark::kMillisecond);

// The floor: every sample read once and squared, a sum per channel.
void PlainPass(benchmark::State& state) {
    const std::vector<float>& samples = Minute();
    for (auto _ : state) {
        double sums[kChannels] = {};
        for (std::size_t i = 0; i < kFrames; ++i) {
            for (int c = 0; c < kChannels; ++c) {
                const double x = samples[i * kChannels + static_cast<std::size_t>(c)];
                sums[c] += x * x;
            }
        }
        benchmark::DoNotOptimize(sums);
    }
    state.counters["realtime"] = benchmark::Counter(
        kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(PlainPass)->Unit(benchmark::kMillisecond);

// The minute as a 24-bit WAV in the temporary folder, removed at exit.
class Wav24 {
  public:
    Wav24()
        : mPath(std::filesystem::temp_directory_path() /
                ("barsandtone-loudness-" + std::to_string(getpid()) + ".wav")) {
        SF_INFO info{};
        info.samplerate = kRate;
        info.channels = kChannels;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
        SNDFILE* file = sf_open(mPath.c_str(), SFM_WRITE, &info);
        if (file == nullptr) throw std::runtime_error("cannot write " + mPath.string());
        sf_writef_float(file, Minute().data(), static_cast<sf_count_t>(kFrames));
        sf_close(file);
    }
    ~Wav24() { std::filesystem::remove(mPath); }
    const std::filesystem::path& Path() const { return mPath; }

  private:
    std::filesystem::path mPath;
};

void ReadWav24(benchmark::State& state) {
    static const Wav24 wav;
    std::vector<float> block(kVerifyBlock * kChannels);
    for (auto _ : state) {
        SF_INFO info{};
        SNDFILE* file = sf_open(wav.Path().c_str(), SFM_READ, &info);
        while (sf_readf_float(file, block.data(), static_cast<sf_count_t>(kVerifyBlock)) > 0) {
            benchmark::DoNotOptimize(block.data());
        }
        sf_close(file);
    }
    state.counters["realtime"] = benchmark::Counter(
        kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(ReadWav24)->Unit(benchmark::kMillisecond);

}  // namespace
