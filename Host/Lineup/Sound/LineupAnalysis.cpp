#include "Lineup/Sound/LineupAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Base/ChannelLayout.h"
#include "Lineup/Sound/ChannelGroups.h"
#include "Lineup/Sound/LineupSequences.h"
#include "Lineup/Sound/Measurement.h"
#include "Lineup/Sound/Recognition.h"
#include "Lineup/Sound/ReportBuilder.h"
#include "Lineup/Sound/Survey.h"

namespace barsandtone::lineup {
namespace {

// Long enough for two cycles of the longest sequence and a little more.
constexpr double kSurveySeconds = 30.0;
MeasurementPlan PlanFor(const Recognition& recognition, const AnalysisOptions& options,
                        int channels) {
    MeasurementPlan plan;
    plan.speed = recognition.speed;
    plan.cycleStart = recognition.cycleStart;
    plan.silentFromSample = recognition.silentFromSample;
    plan.carries = recognition.carries;
    plan.levelToleranceDb = options.levelToleranceDb;
    if (recognition.sequence == SequenceId::kSteadyTone) {
        plan.steadyHz = recognition.toneHz;
        for (int c = 0; c < channels; ++c) {
            if (HoldsTheSteadyTone(recognition, c)) plan.steadyChannels.push_back(c);
        }
    } else if (recognition.sequence != SequenceId::kUnknown) {
        plan.model = &SequenceOf(recognition.sequence);
    }
    return plan;
}

std::string Text(const char* format, double a, double b, double c = 0.0) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

void RefuseUnsupported(StreamFormat format) {
    if (!(format.sampleRate >= kLowestSampleRate && format.sampleRate <= kHighestSampleRate)) {
        throw UnsupportedRecording(
            Text("a sample rate of %g Hz is outside the analysed range (%g to %g Hz)",
                 format.sampleRate, kLowestSampleRate, kHighestSampleRate));
    }
    if (format.channelCount < 1 || format.channelCount > kMostChannels) {
        throw UnsupportedRecording(Text("%g channels are outside the analysed range (1 to %g)",
                                        format.channelCount, kMostChannels));
    }
}

// One line-up's channels, measured as a recording of their own.
struct GroupMeasurement {
    GroupMeasurement(ChannelGroup group_, const AnalysisOptions& all, double sampleRate)
        : group(std::move(group_)),
          format{sampleRate, static_cast<int>(group.channels.size())},
          options(OptionsOf(all, group.channels)),
          measurement(format, PlanFor(group.recognition, options, format.channelCount)) {}

    // A group's channels are held against the file's names for them where
    // those are a layout of the group's own (L R of a 7.1 for a stereo pair),
    // else against the usual layout for their count: a multi-track file's
    // layout names no groups.
    static AnalysisOptions OptionsOf(const AnalysisOptions& all, const std::vector<int>& channels) {
        AnalysisOptions some = all;
        some.expectedNames.clear();
        for (const int c : channels) {
            const auto i = static_cast<std::size_t>(c);
            some.expectedNames.push_back(i < all.expectedNames.size() ? all.expectedNames[i] : "");
        }
        std::vector<std::string> usual = UsualChannelNames(static_cast<int>(channels.size()));
        std::vector<std::string> given = some.expectedNames;
        std::sort(usual.begin(), usual.end());
        std::sort(given.begin(), given.end());
        if (given != usual)
            some.expectedNames = UsualChannelNames(static_cast<int>(channels.size()));
        return some;
    }

    // The group's channels of a block of all of them.
    void Add(std::span<const float> interleaved, int fileChannels) {
        const auto width = static_cast<std::size_t>(fileChannels);
        const std::size_t frames = interleaved.size() / width;
        mine.resize(frames * group.channels.size());
        std::size_t at = 0;
        for (std::size_t n = 0; n < frames; ++n) {
            for (const int c : group.channels) mine[at++] = interleaved[n * width + c];
        }
        measurement.Add(mine);
    }

    ChannelGroup group;
    StreamFormat format;
    AnalysisOptions options;
    Measurement measurement;
    std::vector<float> mine;
};

// The line-ups' reports as the file's one: the first group's, with every
// group's channels and problems, and what each group found.
LineupReport Merged(std::vector<LineupReport> reports,
                    const std::vector<std::unique_ptr<GroupMeasurement>>& groups,
                    StreamFormat format) {
    LineupReport merged = reports.front();
    merged.channelCount = format.channelCount;
    merged.channels.clear();
    merged.problems.clear();
    for (std::size_t g = 0; g < reports.size(); ++g) {
        LineupReport& report = reports[g];
        merged.groups.push_back({groups[g]->group.channels, report.sequence, report.confidence,
                                 report.cycleSeconds, report.cycleStartSample, report.section});
        for (ChannelReport& channel : report.channels) {
            channel.group = static_cast<int>(g);
            merged.channels.push_back(std::move(channel));
        }
        for (Problem& problem : report.problems) merged.problems.push_back(std::move(problem));
    }
    std::sort(merged.channels.begin(), merged.channels.end(),
              [](const ChannelReport& a, const ChannelReport& b) { return a.index < b.index; });
    std::stable_sort(merged.problems.begin(), merged.problems.end(),
                     [](const Problem& a, const Problem& b) { return a.kind < b.kind; });
    return merged;
}

}  // namespace

struct LineupAnalysis::State {
    State(StreamFormat format_, AnalysisOptions options_)
        : format(format_), options(std::move(options_)), survey(format, kSurveySeconds) {}

    // The survey has seen what it wants, or all there is: the measurement of
    // each line-up found starts, over what was held if anything was.
    void StartMeasuring() {
        ChannelGroups found = FindChannelGroups(survey.Finish());
        unjudged = std::move(found.unjudged);
        for (ChannelGroup& group : found.groups) {
            groups.push_back(
                std::make_unique<GroupMeasurement>(std::move(group), options, format.sampleRate));
        }
        measuring = true;
        for (const std::vector<float>& block : held) Measure(block);
        held = {};
    }

    void Measure(std::span<const float> interleaved) {
        // A recording of one line-up is measured as it is.
        if (groups.size() == 1) {
            groups.front()->measurement.Add(interleaved);
            return;
        }
        for (const auto& group : groups) group->Add(interleaved, format.channelCount);
    }

    const StreamFormat format;
    const AnalysisOptions options;
    Survey survey;
    // The blocks given while surveying, while they fit: each as it came, so
    // that holding them costs no more than their samples.
    std::vector<std::vector<float>> held;
    std::size_t heldBytes = 0;
    bool heldAll = true;  // false: some did not fit, and the measurement starts anew
    bool measuring = false;
    std::vector<std::unique_ptr<GroupMeasurement>> groups;
    std::vector<UnjudgedChannel> unjudged;
};

LineupAnalysis::LineupAnalysis(StreamFormat format, AnalysisOptions options) {
    RefuseUnsupported(format);
    mState = std::make_unique<State>(format, std::move(options));
}

LineupAnalysis::~LineupAnalysis() = default;

void LineupAnalysis::Add(std::span<const float> interleaved) {
    State& s = *mState;
    if (s.measuring) {
        s.Measure(interleaved);
        return;
    }
    if (s.survey.Full()) return;  // waiting for the pass that measures
    s.survey.Add(interleaved);
    if (s.heldAll && s.heldBytes + interleaved.size_bytes() <= s.options.mostHeldBytes) {
        s.held.emplace_back(interleaved.begin(), interleaved.end());
        s.heldBytes += interleaved.size_bytes();
    } else {
        s.heldAll = false;
        s.held = {};
    }
    if (s.survey.Full() && s.heldAll) s.StartMeasuring();
}

bool LineupAnalysis::PassEnded() {
    State& s = *mState;
    if (s.measuring) return false;
    s.StartMeasuring();
    return !s.heldAll;
}

LineupReport LineupAnalysis::Finish(std::optional<double> loudnessLufs) {
    State& s = *mState;
    if (!s.measuring) s.StartMeasuring();
    std::vector<LineupReport> reports;
    for (const auto& group : s.groups) {
        const Measurements measured = group->measurement.Finish();
        reports.push_back(
            s.groups.size() == 1
                ? BuildReport(s.options, group->group.recognition, measured, loudnessLufs, s.format)
                : BuildReport(group->options, group->group.recognition, measured, loudnessLufs,
                              group->format, group->group.channels));
    }
    LineupReport report = s.groups.size() == 1 ? std::move(reports.front())
                                               : Merged(std::move(reports), s.groups, s.format);
    AddUnjudged(report, s.unjudged, s.options);
    return report;
}

}  // namespace barsandtone::lineup
