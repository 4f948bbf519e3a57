#include "Verify/SoundCheck.h"

#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Lineup/Sound/BurstFinder.h"
#include "Lineup/Sound/Loudness.h"

namespace barsandtone::verify {
namespace {

// BARSANDTONE_VERIFY_ONE_THREAD=1 reads and analyses as on one core: the way
// to show that the threads change nothing in the report.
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

// The ring is long enough that each meter has a segment of its own in it,
// but for where that would pass 32 MiB (many channels at a high rate): the
// meters then take turns instead.
constexpr std::size_t kMostRingBytes = std::size_t{32} << 20;

std::size_t SlotsFor(int meters, std::size_t segmentFrames, std::size_t channels) {
    const std::size_t most = kMostRingBytes / (kReadingBlockFrames * channels * sizeof(float));
    const std::size_t wanted =
        static_cast<std::size_t>(meters) * segmentFrames / kReadingBlockFrames + 2;
    return std::max<std::size_t>(8, meters < 2 ? 8 : std::min(wanted, most));
}

}  // namespace

SoundFindings CheckSound(const SoundSource& sound, const lineup::AnalysisOptions& options,
                         std::optional<double> frameSamples) {
    const StreamFormat format = sound.format;
    lineup::LineupAnalysis analysis(format, options);
    const bool oneThread = OnOneThread();
    const int meters = oneThread ? 1 : kMeterThreads;
    std::vector<std::string> names = options.expectedNames;
    names.resize(static_cast<std::size_t>(format.channelCount));
    lineup::SplitLoudness loudness(format, names, meters);
    std::optional<lineup::BurstFinder> bursts;
    if (frameSamples) bursts.emplace(format.sampleRate, format.channelCount, *frameSamples);

    std::vector<BlockTaker> takers;
    takers.emplace_back([&](std::span<const float> block) {
        analysis.Add(block);
        if (bursts) bursts->Feed(block);
    });
    for (int part = 0; part < meters; ++part)
        takers.emplace_back([&, part](std::span<const float> block) { loudness.Add(part, block); });
    const auto channels = static_cast<std::size_t>(std::max(1, format.channelCount));
    const std::size_t slots =
        SlotsFor(meters, lineup::SplitLoudness::SegmentFrames(format), channels);
    ReadOnce(sound.read, format.channelCount, takers, oneThread, slots);
    if (analysis.PassEnded()) {
        sound.rewind();
        const BlockTaker measure = [&](std::span<const float> block) { analysis.Add(block); };
        ReadOnce(sound.read, format.channelCount, std::span(&measure, 1), oneThread);
        analysis.PassEnded();
    }
    SoundFindings findings;
    findings.lineup = analysis.Finish(loudness.Loudness());
    if (bursts) findings.bursts = bursts->Finish();
    return findings;
}

}  // namespace barsandtone::verify
