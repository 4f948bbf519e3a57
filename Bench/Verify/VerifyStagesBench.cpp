// verify's three stages, each alone on the thread it runs on, over a
// recording given by BARSANDTONE_BENCH_RECORDING (Bench/verify-speed.sh makes
// the ten-minute one): reading it to floats, reading and analysing it (no
// loudness), and reading it into one
// libebur128 meter. The analysis's own share is the second less the first;
// the meter's, the third less the first. Each reports "realtime", seconds of
// audio per second.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Lineup/Sound/LineupAnalysis.h"
#include "Lineup/Sound/Loudness.h"
#include "Media/RecordingFile.h"

namespace {

using namespace barsandtone;

constexpr std::size_t kBlockFrames = 16384;  // the pipeline's blocks

std::unique_ptr<media::RecordingFile> OpenRecording(benchmark::State& state) {
    const char* path = std::getenv("BARSANDTONE_BENCH_RECORDING");
    if (path == nullptr) {
        state.SkipWithError("BARSANDTONE_BENCH_RECORDING names no recording");
        return nullptr;
    }
    return media::RecordingFile::Open(path);
}

// Every frame of the recording, a block at a time, to `take`; answers the
// seconds read.
template <class Take>
double ReadAll(media::RecordingFile& recording, Take take) {
    const StreamFormat format = recording.Format();
    std::vector<float> block(kBlockFrames * static_cast<std::size_t>(format.channelCount));
    std::size_t frames = 0;
    while (const std::size_t read = recording.Read(block)) {
        take(std::span<const float>(block).first(read *
                                                 static_cast<std::size_t>(format.channelCount)));
        frames += read;
    }
    return static_cast<double>(frames) / format.sampleRate;
}

void SetRealTime(benchmark::State& state, double seconds) {
    state.counters["realtime"] = benchmark::Counter(
        seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void Read(benchmark::State& state) {
    double seconds = 0.0;
    for (auto _ : state) {
        const auto recording = OpenRecording(state);
        if (!recording) return;
        seconds = ReadAll(*recording, [](std::span<const float> block) {
            benchmark::DoNotOptimize(block.data());
        });
    }
    SetRealTime(state, seconds);
}

void ReadAndAnalyse(benchmark::State& state) {
    double seconds = 0.0;
    for (auto _ : state) {
        const auto recording = OpenRecording(state);
        if (!recording) return;
        lineup::LineupAnalysis analysis(recording->Format(), {});
        ReadAll(*recording, [&](std::span<const float> block) { analysis.Add(block); });
        analysis.PassEnded();
        const lineup::LineupReport report = analysis.Finish(std::nullopt);
        seconds = static_cast<double>(report.frameCount) / recording->Format().sampleRate;
    }
    SetRealTime(state, seconds);
}

void ReadAndMeasure(benchmark::State& state) {
    double seconds = 0.0;
    for (auto _ : state) {
        const auto recording = OpenRecording(state);
        if (!recording) return;
        lineup::LoudnessMeter meter(recording->Format(), recording->PositionNames());
        seconds = ReadAll(*recording, [&](std::span<const float> block) { meter.Add(block); });
        benchmark::DoNotOptimize(meter.Loudness());
    }
    SetRealTime(state, seconds);
}

BENCHMARK(Read)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ReadAndAnalyse)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ReadAndMeasure)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
