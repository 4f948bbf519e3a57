#include "App/VerifyCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "App/ExitStatus.h"
#include "App/FileErrors.h"
#include "App/ProgressLine.h"
#include "App/VerifyPictureReport.h"
#include "App/VerifyReport.h"
#include "Base/ChannelLayout.h"
#include "Base/HostErrors.h"
#include "Base/Interruption.h"
#include "Lineup/Sound/LineupAnalysis.h"
#include "Media/RecordingFile.h"
#include "Verify/VerifyPicture.h"
#include "Verify/VerifyPipeline.h"

namespace barsandtone::app {
namespace {

// The layout the file channels are held against: the command line's, else
// the file's positions, else the usual order for the count.
std::vector<std::string> ExpectedLayout(const VerifyOptions& options,
                                        const media::RecordingFile& recording) {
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

// The recording as the analysis reads it, each pass drawn as progress
// through the frames the file promises.
class ProgressSource final : public lineup::ISampleSource {
  public:
    explicit ProgressSource(media::RecordingFile& recording)
        : mRecording(recording), mExpected(recording.ExpectedFrames()) {}

    StreamFormat Format() const override { return mRecording.Format(); }
    std::size_t Read(std::span<float> interleaved) override {
        const std::size_t frames = mRecording.Read(interleaved);
        mRead += static_cast<int64_t>(frames);
        if (mExpected > 0) {
            mProgress.Update(
                std::min(1.0, static_cast<double>(mRead) / static_cast<double>(mExpected)));
        }
        return frames;
    }
    void Rewind() override {
        mRecording.Rewind();
        mRead = 0;
    }

  private:
    media::RecordingFile& mRecording;
    int64_t mExpected;
    int64_t mRead = 0;
    ProgressLine mProgress{"Checking the recording"};
};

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
    const std::unique_ptr<media::RecordingFile> recording =
        media::RecordingFile::Open(options.file, options.tracks);
    lineup::AnalysisOptions analysis;
    analysis.expectedNames = ExpectedLayout(options, *recording);
    analysis.expectedSequence = options.expect;
    analysis.levelToleranceDb = options.levelToleranceDb;
    analysis.nominalLevelDbfs = options.nominalLevelDbfs;
    // The reader's failures and the analysis's refusals alike.
    lineup::LineupReport report = AboutFile<std::runtime_error>(options.file, "read", [&] {
        ProgressSource source(*recording);
        return verify::AnalyseOnCores(source, analysis);
    });
    if (report.frameCount == 0)
        throw HostError("cannot read " + name + ": it holds no audio samples");
    AddTimecodes(report, recording->StartTimecode());
    // A video file's picture too: its bars and its timecode.
    ReportAdditions more;
    const std::optional<verify::PictureCheck> picture =
        AboutFile<std::runtime_error>(options.file, "read", [&] {
            return verify::CheckPicture(options.file, options.pictureToleranceCodes,
                                        options.syncToleranceMs, options.programmeStart);
        });
    if (!picture && options.programmeStart) {
        throw UsageError("--programme-start needs a video file; " + name + " has no picture");
    }
    if (picture) {
        more.jsonMembers = {{"video", PictureVideoJson(*picture)},
                            {"timecode", PictureTimecodeJson(*picture)},
                            {"sections", PictureSectionsJson(*picture)},
                            {"sync", PictureSyncJson(*picture)}};
        more.text = PictureReportText(*picture);
        more.passed = picture->Passed();
    }
    const std::string text = options.json
                                 ? VerifyReportJson(report, name, recording->Streams(), more)
                                 : VerifyReportText(report, name, recording->Streams(), more);
    std::fputs(text.c_str(), stdout);
    // A reader that went away before the report reached it (SIGPIPE) is an
    // interruption too.
    std::fflush(stdout);
    StopIfInterrupted();
    if (std::ferror(stdout)) throw HostError("cannot write the report of " + name);
    return report.Passed() && more.passed ? kExitSuccess : kExitCheckFailed;
}

}  // namespace barsandtone::app
