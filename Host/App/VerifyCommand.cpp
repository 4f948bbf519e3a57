#include "VerifyCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "HostErrors.h"
#include "Interruption.h"
#include "LayoutNames.h"
#include "LineupAnalysis.h"
#include "RecordingFile.h"
#include "VerifyReport.h"

namespace barsandtone {
namespace {

// The layout the file channels are held against: the command line's, else
// the file's positions, else the usual order for the count.
std::vector<std::string> ExpectedLayout(const VerifyOptions& options,
                                        const RecordingFile& recording) {
    const int channels = recording.Format().channelCount;
    if (options.layout) {
        if (static_cast<int>(options.layout->size()) != channels) {
            throw UsageError("--layout names " + std::to_string(options.layout->size()) +
                             " channels and the file has " + std::to_string(channels));
        }
        return *options.layout;
    }
    std::vector<std::string> names = recording.PositionNames();
    const bool named =
        std::any_of(names.begin(), names.end(), [](const std::string& n) { return !n.empty(); });
    return named ? names : UsualChannelNames(channels);
}

// The section's and the problems' times on the file's timecode: the frame
// their sample lies in.
void AddTimecodes(lineup::LineupReport& report, const std::optional<Timecode>& start) {
    if (!start) return;
    const double fps = start->Format().rate.Hz();
    auto at = [&](int64_t sample) {
        const auto frames = static_cast<int64_t>(
            std::floor(static_cast<double>(sample) * fps / report.sampleRate + 1e-9));
        return (*start + frames).Text();
    };
    if (report.section) {
        report.section->startTimecode = at(report.section->startSample);
        report.section->endTimecode = at(report.section->endSample);
    }
    for (lineup::Problem& problem : report.problems) {
        if (problem.atSample) problem.atTimecode = at(*problem.atSample);
    }
}

}  // namespace

int RunVerify(const VerifyOptions& options) {
    const std::string name = options.file.string();
    const std::unique_ptr<RecordingFile> recording =
        RecordingFile::Open(options.file, options.tracks);
    lineup::AnalysisOptions analysis;
    analysis.expectedNames = ExpectedLayout(options, *recording);
    analysis.expectedSequence = options.expect;
    analysis.levelToleranceDb = options.levelToleranceDb;
    analysis.nominalLevelDbfs = options.nominalLevelDbfs;
    lineup::LineupReport report;
    try {
        report = lineup::AnalyseLineup(*recording, analysis);
    } catch (const Interrupted&) {
        throw;
    } catch (const std::runtime_error& failure) {
        throw HostError("cannot read " + name + ": " + failure.what());
    }
    if (report.frameCount == 0)
        throw HostError("cannot read " + name + ": it holds no audio samples");
    AddTimecodes(report, recording->StartTimecode());
    const std::string text = options.json ? VerifyReportJson(report, name, recording->Streams())
                                          : VerifyReportText(report, name, recording->Streams());
    std::fputs(text.c_str(), stdout);
    // A reader that went away before the report reached it (SIGPIPE) is an
    // interruption too.
    std::fflush(stdout);
    StopIfInterrupted();
    if (std::ferror(stdout)) throw HostError("cannot write the report of " + name);
    return report.Passed() ? kExitSuccess : kExitCheckFailed;
}

}  // namespace barsandtone
