#include "Verify/Verification.h"

#include <algorithm>
#include <cmath>

#include "Base/ChannelLayout.h"
#include "Base/HostErrors.h"
#include "Media/FileErrors.h"
#include "Media/RecordingFile.h"
#include "Verify/SoundCheck.h"

namespace barsandtone::verify {
namespace {

// The layout the file channels are held against: the request's, else the
// file's positions, else the usual order for the count.
std::vector<std::string> ExpectedLayout(const VerifyRequest& request,
                                        const media::RecordingFile& recording) {
    const int channels = recording.Format().channelCount;
    if (request.layout) {
        if (static_cast<int>(request.layout->size()) != channels) {
            throw UsageError("--layout names " + std::to_string(request.layout->size()) +
                             " channels and the file has " + std::to_string(channels));
        }
        return *request.layout;
    }
    std::vector<std::string> names = recording.PositionNames();
    const bool named =
        std::any_of(names.begin(), names.end(), [](const std::string& n) { return !n.empty(); });
    return named ? names : UsualChannelNames(channels);
}

// The sound as the reading takes it, reporting each block as progress
// through the frames the file promises.
SoundSource SoundOf(media::RecordingFile& recording, const ProgressReport& progress) {
    auto read = [&recording, &progress, expected = recording.ExpectedFrames(),
                 done = int64_t{0}](std::span<float> block) mutable {
        const std::size_t frames = recording.Read(block);
        done += static_cast<int64_t>(frames);
        if (progress && expected > 0) progress(std::min(done, expected), expected);
        return frames;
    };
    return {recording.Format(), read, [&recording] { recording.Rewind(); }};
}

// The sync bursts are looked for where there is a picture to hold them to.
std::optional<double> FrameSamples(const media::VideoFrames* frames, StreamFormat format) {
    if (frames == nullptr) return std::nullopt;
    const media::VideoStreamInfo& info = frames->Info();
    if (!info.audioStartSeconds || !info.yuv) return std::nullopt;
    return format.sampleRate * info.rateDenominator / info.rateNumerator;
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

VerifyResult Verify(const VerifyRequest& request) {
    const std::filesystem::path& file = request.file;
    const std::unique_ptr<media::RecordingFile> recording =
        media::RecordingFile::Open(file, request.tracks);
    lineup::AnalysisOptions analysis;
    analysis.expectedNames = ExpectedLayout(request, *recording);
    analysis.expectedSequence = request.expect;
    analysis.levelToleranceDb = request.levelToleranceDb;
    analysis.nominalLevelDbfs = request.nominalLevelDbfs;

    // A picture that cannot be opened is said so in the report; the sound is
    // checked all the same.
    std::unique_ptr<media::VideoFrames> frames;
    std::optional<std::string> unread;
    media::AboutFile<std::runtime_error>(file, "read", [&] {
        try {
            frames = media::VideoFrames::Open(file);
        } catch (const media::MediaError& e) {
            unread = e.what();
        }
    });

    VerifyResult result;
    result.streams = recording->Streams();
    const StreamFormat format = recording->Format();
    // The reader's failures and the analysis's refusals alike.
    SoundFindings sound = media::AboutFile<std::runtime_error>(file, "read", [&] {
        return CheckSound(SoundOf(*recording, request.progress), analysis,
                          FrameSamples(frames.get(), format));
    });
    result.sound = std::move(sound.lineup);
    if (result.sound.frameCount == 0)
        throw HostError("cannot read " + file.string() + ": it holds no audio samples");
    AddTimecodes(result.sound, recording->StartTimecode());

    if (unread) {
        result.picture = UnreadPicture(*unread, request.picture);
    } else if (frames) {
        LookedAtFrames looked(*frames);
        result.picture = media::AboutFile<std::runtime_error>(file, "read", [&] {
            return CheckPicture(looked, sound.bursts, format.sampleRate, request.picture);
        });
    } else if (request.picture.programmeStart) {
        throw UsageError("--programme-start needs a video file; " + file.string() +
                         " has no picture");
    }
    return result;
}

}  // namespace barsandtone::verify
