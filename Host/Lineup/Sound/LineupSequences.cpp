#include "Lineup/Sound/LineupSequences.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace barsandtone::lineup {
namespace {

constexpr double kModuleLevel = 0.125;      // -18.06 dBFS
constexpr double kBlitsHighLevel = 0.0625;  // -24.08 dBFS, all six together
const double kGlitsLevel = std::pow(10.0, -18.0 / 20.0);

// Channel bits of the 5.1 sequences, in the order L R C LFE Ls Rs.
constexpr uint32_t kL = 1, kR = 2, kC = 4, kLfe = 8, kLs = 16, kRs = 32;
constexpr uint32_t kFrontAndSurround = kL | kR | kC | kLs | kRs;
constexpr uint32_t kAllSix = kFrontAndSurround | kLfe;

// clang-format off

// Stereo: the left channel falls silent for the last quarter second of every
// three seconds while the right goes on.
constexpr std::array<ToneRun, 2> StereoRuns(double hz) {
    return {{
        {0.00, 2.75, hz, kModuleLevel, kL | kR, true},
        {2.75, 3.00, hz, kModuleLevel,      kR, true},
    }};
}
constexpr auto kEbuStereo1000Runs = StereoRuns(1000.0);
constexpr auto kEbuStereo400Runs = StereoRuns(400.0);
constexpr SequenceChannel kEbuStereo1000Channels[] = {{"L", 1000.0, kModuleLevel}, {"R", 1000.0, kModuleLevel}};
constexpr SequenceChannel kEbuStereo400Channels[]  = {{"L",  400.0, kModuleLevel}, {"R",  400.0, kModuleLevel}};

// 5.1: the five full-range channels together, then each alone (L, C, R, Rs, Ls)
// between silences, then together again; the LFE carries 80 Hz throughout.
constexpr ToneRun kEbuMultichannelRuns[] = {
    {0.0,  3.0, 1000.0, kModuleLevel, kFrontAndSurround, true},
    {3.5,  4.0, 1000.0, kModuleLevel,                kL, true},
    {4.5,  5.0, 1000.0, kModuleLevel,                kC, true},
    {5.5,  6.0, 1000.0, kModuleLevel,                kR, true},
    {6.5,  7.0, 1000.0, kModuleLevel,               kRs, true},
    {7.5,  8.0, 1000.0, kModuleLevel,               kLs, true},
    {9.0, 12.0, 1000.0, kModuleLevel, kFrontAndSurround, true},
    {0.0, 12.0,   80.0, kModuleLevel,              kLfe, true},
};
constexpr SequenceChannel kEbuMultichannelChannels[] = {
    {"L",   1000.0, kModuleLevel}, {"R",  1000.0, kModuleLevel}, {"C",  1000.0, kModuleLevel},
    {"LFE",   80.0, kModuleLevel}, {"Ls", 1000.0, kModuleLevel}, {"Rs", 1000.0, kModuleLevel},
};

// 5.1 in three parts: each channel alone with a frequency of its own (L, R, C,
// LFE, Ls, Rs), then L and R at 1 kHz with four 0.3 s breaks on L, then all six
// at 2 kHz, 6 dB lower. Generators differ only in the LFE burst. The LFE tone
// does not fit the cycle in whole periods, so it starts each cycle at another
// phase.
constexpr std::array<ToneRun, 16> BlitsRuns(double lfeHz) {
    return {{
        { 0.0,  0.6,  880.0,    kModuleLevel,       kL, true},
        { 0.8,  1.4,  880.0,    kModuleLevel,       kR, true},
        { 1.6,  2.2, 1320.0,    kModuleLevel,       kC, true},
        { 2.4,  3.0,  lfeHz,    kModuleLevel,     kLfe, false},
        { 3.2,  3.8,  660.0,    kModuleLevel,      kLs, true},
        { 4.0,  4.6,  660.0,    kModuleLevel,      kRs, true},
        { 4.8,  5.8, 1000.0,    kModuleLevel,  kL | kR, true},
        { 5.8,  6.1, 1000.0,    kModuleLevel,       kR, true},
        { 6.1,  6.4, 1000.0,    kModuleLevel,  kL | kR, true},
        { 6.4,  6.7, 1000.0,    kModuleLevel,       kR, true},
        { 6.7,  7.0, 1000.0,    kModuleLevel,  kL | kR, true},
        { 7.0,  7.3, 1000.0,    kModuleLevel,       kR, true},
        { 7.3,  7.6, 1000.0,    kModuleLevel,  kL | kR, true},
        { 7.6,  7.9, 1000.0,    kModuleLevel,       kR, true},
        { 7.9,  9.9, 1000.0,    kModuleLevel,  kL | kR, true},
        {10.2, 13.2, 2000.0, kBlitsHighLevel,  kAllSix, true},
    }};
}
constexpr auto kBlitsRuns = BlitsRuns(88.5);
constexpr auto kBlits825Runs = BlitsRuns(82.5);
constexpr SequenceChannel kBlitsChannels[] = {
    {"L",   880.0, kModuleLevel}, {"R",  880.0, kModuleLevel}, {"C",  1320.0, kModuleLevel},
    {"LFE",  88.5, kModuleLevel}, {"Ls", 660.0, kModuleLevel}, {"Rs",  660.0, kModuleLevel},
};
constexpr SequenceChannel kBlits825Channels[] = {
    {"L",   880.0, kModuleLevel}, {"R",  880.0, kModuleLevel}, {"C",  1320.0, kModuleLevel},
    {"LFE",  82.5, kModuleLevel}, {"Ls", 660.0, kModuleLevel}, {"Rs",  660.0, kModuleLevel},
};

// Stereo, 1 kHz in a four-second cycle: L drops out once for 250 ms; 250 ms
// later R drops out twice for 250 ms, 250 ms apart. The cycle begins with the
// break on L. Its generators keep no phase with the cycle.
const ToneRun kGlitsRuns[] = {
    {0.00, 0.25, 1000.0, kGlitsLevel,      kR, false},
    {0.25, 0.50, 1000.0, kGlitsLevel, kL | kR, false},
    {0.50, 0.75, 1000.0, kGlitsLevel,      kL, false},
    {0.75, 1.00, 1000.0, kGlitsLevel, kL | kR, false},
    {1.00, 1.25, 1000.0, kGlitsLevel,      kL, false},
    {1.25, 4.00, 1000.0, kGlitsLevel, kL | kR, false},
};
const SequenceChannel kGlitsChannels[] = {{"L", 1000.0, kGlitsLevel}, {"R", 1000.0, kGlitsLevel}};

// Stereo fold-downs of the 5.1 sequences by ITU-R BS.775: Lo = L + 0.707 C +
// 0.707 Ls, Ro = R + 0.707 C + 0.707 Rs, the LFE left out. Tones that several
// channels sound in phase add up.
constexpr double kFolded = 0.70710678118654752;
constexpr uint32_t kLo = 1, kRo = 2;
constexpr double kBlitsAllSixFolded = kBlitsHighLevel * (1.0 + 2.0 * kFolded);
constexpr ToneRun kBlitsDownmixRuns[] = {
    { 0.0,  0.6,  880.0,           kModuleLevel,       kLo, true},
    { 0.8,  1.4,  880.0,           kModuleLevel,       kRo, true},
    { 1.6,  2.2, 1320.0, kModuleLevel * kFolded, kLo | kRo, true},
    { 3.2,  3.8,  660.0, kModuleLevel * kFolded,       kLo, true},
    { 4.0,  4.6,  660.0, kModuleLevel * kFolded,       kRo, true},
    { 4.8,  5.8, 1000.0,           kModuleLevel, kLo | kRo, true},
    { 5.8,  6.1, 1000.0,           kModuleLevel,       kRo, true},
    { 6.1,  6.4, 1000.0,           kModuleLevel, kLo | kRo, true},
    { 6.4,  6.7, 1000.0,           kModuleLevel,       kRo, true},
    { 6.7,  7.0, 1000.0,           kModuleLevel, kLo | kRo, true},
    { 7.0,  7.3, 1000.0,           kModuleLevel,       kRo, true},
    { 7.3,  7.6, 1000.0,           kModuleLevel, kLo | kRo, true},
    { 7.6,  7.9, 1000.0,           kModuleLevel,       kRo, true},
    { 7.9,  9.9, 1000.0,           kModuleLevel, kLo | kRo, true},
    {10.2, 13.2, 2000.0,     kBlitsAllSixFolded, kLo | kRo, true},
};
constexpr SequenceChannel kBlitsDownmixChannels[] = {{"Lo", 880.0, kModuleLevel}, {"Ro", 880.0, kModuleLevel}};

constexpr double kEbuFiveFolded = kModuleLevel * (1.0 + 2.0 * kFolded);
constexpr ToneRun kEbuMultichannelDownmixRuns[] = {
    {0.0,  3.0, 1000.0,         kEbuFiveFolded, kLo | kRo, true},
    {3.5,  4.0, 1000.0,           kModuleLevel,       kLo, true},
    {4.5,  5.0, 1000.0, kModuleLevel * kFolded, kLo | kRo, true},
    {5.5,  6.0, 1000.0,           kModuleLevel,       kRo, true},
    {6.5,  7.0, 1000.0, kModuleLevel * kFolded,       kRo, true},
    {7.5,  8.0, 1000.0, kModuleLevel * kFolded,       kLo, true},
    {9.0, 12.0, 1000.0,         kEbuFiveFolded, kLo | kRo, true},
};
// Each side's own tone: its channel alone (L, R).
constexpr SequenceChannel kEbuMultichannelDownmixChannels[] = {{"Lo", 1000.0, kModuleLevel},
                                                               {"Ro", 1000.0, kModuleLevel}};

// clang-format on

const SequenceModel kSequences[] = {
    {SequenceId::kEbuStereo1000, 3.0, kEbuStereo1000Channels, kEbuStereo1000Runs},
    {SequenceId::kEbuStereo400, 3.0, kEbuStereo400Channels, kEbuStereo400Runs},
    {SequenceId::kEbuMultichannel, 12.0, kEbuMultichannelChannels, kEbuMultichannelRuns},
    {SequenceId::kBlits, 13.4, kBlitsChannels, kBlitsRuns},
    {SequenceId::kBlits825, 13.4, kBlits825Channels, kBlits825Runs},
    {SequenceId::kGlits, 4.0, kGlitsChannels, kGlitsRuns},
    {SequenceId::kBlitsDownmix, 13.4, kBlitsDownmixChannels, kBlitsDownmixRuns},
    {SequenceId::kEbuMultichannelDownmix, 12.0, kEbuMultichannelDownmixChannels,
     kEbuMultichannelDownmixRuns},
    {SequenceId::kSteadyTone, 0.0, {}, {}},
};

struct Name {
    const char* text;
    int value;
};

constexpr Name kSequenceNames[] = {
    {"ebu-stereo-1000", static_cast<int>(SequenceId::kEbuStereo1000)},
    {"ebu-stereo-400", static_cast<int>(SequenceId::kEbuStereo400)},
    {"ebu-multichannel", static_cast<int>(SequenceId::kEbuMultichannel)},
    {"blits", static_cast<int>(SequenceId::kBlits)},
    {"blits-82.5", static_cast<int>(SequenceId::kBlits825)},
    {"glits", static_cast<int>(SequenceId::kGlits)},
    {"blits-downmix", static_cast<int>(SequenceId::kBlitsDownmix)},
    {"ebu-multichannel-downmix", static_cast<int>(SequenceId::kEbuMultichannelDownmix)},
    {"steady-tone", static_cast<int>(SequenceId::kSteadyTone)},
    {"unknown", static_cast<int>(SequenceId::kUnknown)},
};

constexpr const char* kProblemKindNames[] = {
    "routing", "missing",  "inverted", "level",  "frequency",  "delay", "duplicate", "clipped",
    "timing",  "sequence", "dropout",  "change", "distortion", "dc",    "phase",     "unjudged",
};
static_assert(std::size(kProblemKindNames) == static_cast<std::size_t>(ProblemKind::kUnjudged) + 1);

bool Sounds(const ToneRun& run, int channel) {
    return (run.channels >> channel) & 1u;
}

}  // namespace

std::span<const SequenceModel> Sequences() {
    return kSequences;
}

const SequenceModel& SequenceOf(SequenceId id) {
    for (const SequenceModel& model : kSequences) {
        if (model.id == id) return model;
    }
    throw std::invalid_argument("no model for the unknown sequence");
}

std::vector<int> RunsOfChannel(const SequenceModel& model, int channel) {
    std::vector<int> runs;
    for (std::size_t i = 0; i < model.runs.size(); ++i) {
        if (Sounds(model.runs[i], channel)) runs.push_back(static_cast<int>(i));
    }
    std::sort(runs.begin(), runs.end(),
              [&](int a, int b) { return model.runs[a].from < model.runs[b].from; });
    return runs;
}

std::vector<ChannelEdge> EdgesOfChannel(const SequenceModel& model, int channel) {
    // Runs that touch (one ends where the next begins, also across the cycle's
    // end) make no edge; every other run end is one.
    const std::vector<int> runs = RunsOfChannel(model, channel);
    const double cycle = model.cycleSeconds;
    auto touches = [&](double at) {
        for (const int r : runs) {
            const double from = model.runs[r].from;
            if (std::fabs(from - at) < 1e-9 || std::fabs(from + cycle - at) < 1e-9) return true;
        }
        return false;
    };
    auto touchedBefore = [&](double at) {
        for (const int r : runs) {
            const double to = model.runs[r].to;
            if (std::fabs(to - at) < 1e-9 || std::fabs(to - cycle - at) < 1e-9) return true;
        }
        return false;
    };
    std::vector<ChannelEdge> edges;
    for (const int r : runs) {
        const ToneRun& run = model.runs[r];
        if (!touchedBefore(run.from)) edges.push_back({run.from, true, r});
        if (!touches(run.to)) edges.push_back({std::fmod(run.to, cycle), false, r});
    }
    std::sort(edges.begin(), edges.end(),
              [](const ChannelEdge& a, const ChannelEdge& b) { return a.at < b.at; });
    return edges;
}

std::string PositionOf(const std::string& channel) {
    if (channel == "Lo") return "L";
    if (channel == "Ro") return "R";
    return channel;
}

bool Passed(const SequenceModel& model, int channel, const ToneRun& run) {
    constexpr double kLfeHighestHz = 120.0;
    return std::strcmp(model.channels[static_cast<std::size_t>(channel)].name, "LFE") != 0 ||
           run.hz <= kLfeHighestHz;
}

std::optional<int> RunAt(const SequenceModel& model, int channel, double cycleTime) {
    for (std::size_t i = 0; i < model.runs.size(); ++i) {
        const ToneRun& run = model.runs[i];
        if (Sounds(run, channel) && cycleTime >= run.from && cycleTime < run.to)
            return static_cast<int>(i);
    }
    return std::nullopt;
}

const char* SequenceName(SequenceId sequence) {
    for (const Name& name : kSequenceNames) {
        if (name.value == static_cast<int>(sequence)) return name.text;
    }
    return "unknown";
}

std::optional<SequenceId> SequenceFromName(const std::string& text) {
    for (const Name& name : kSequenceNames) {
        if (text == name.text) return static_cast<SequenceId>(name.value);
    }
    return std::nullopt;
}

const char* ProblemKindName(ProblemKind kind) {
    return kProblemKindNames[static_cast<std::size_t>(kind)];
}

const char* PolarityName(Polarity polarity) {
    return polarity == Polarity::kInverted ? "inverted" : "normal";
}

}  // namespace barsandtone::lineup
