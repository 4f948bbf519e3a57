// verify's reading of a recording, fed any bytes as the file: libsndfile or
// libavformat reads it or the reader refuses it with its own error; what is
// read is analysed and reported, and the report holds only numbers a JSON
// reader takes.

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "App/VerifyReport.h"
#include "Base/HostErrors.h"
#include "FuzzChecks.h"
#include "Lineup/Sound/LineupAnalysis.h"
#include "Media/RecordingFile.h"
#include "Verify/SoundCheck.h"

namespace {

// The input as a file in memory, reached by a path as verify reaches a file.
class MemoryFile {
  public:
    MemoryFile(const uint8_t* data, std::size_t size) : mFd(memfd_create("recording", 0)) {
        fuzz::Require(mFd >= 0, "a memory file can be made");
        for (std::size_t done = 0; done < size;) {
            const ssize_t n = write(mFd, data + done, size - done);
            fuzz::Require(n > 0, "the memory file takes the input");
            done += static_cast<std::size_t>(n);
        }
    }
    ~MemoryFile() { close(mFd); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    std::string Path() const { return "/proc/self/fd/" + std::to_string(mFd); }

  private:
    int mFd;
};

bool Finite(const std::optional<double>& value) {
    return !value || std::isfinite(*value);
}

// The sound checked as verify checks it.
barsandtone::lineup::LineupReport Analyse(barsandtone::media::RecordingFile& recording) {
    const barsandtone::verify::SoundSource sound{
        recording.Format(), [&](std::span<float> block) { return recording.Read(block); },
        [&] { recording.Rewind(); }};
    return barsandtone::verify::CheckSound(sound, {}, std::nullopt).lineup;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const MemoryFile file(data, size);
    std::unique_ptr<barsandtone::media::RecordingFile> recording;
    try {
        recording = barsandtone::media::RecordingFile::Open(file.Path());
    } catch (const barsandtone::HostError&) {
        return 0;  // refused with its reason
    }
    const barsandtone::StreamFormat format = recording->Format();
    barsandtone::lineup::LineupReport report;
    try {
        report = Analyse(*recording);
    } catch (const barsandtone::HostError&) {
        return 0;  // the samples stop short of what the file promised
    } catch (const barsandtone::lineup::UnsupportedRecording&) {
        fuzz::Require(format.channelCount < 1 ||
                          format.channelCount > barsandtone::lineup::kMostChannels ||
                          !(format.sampleRate >= barsandtone::lineup::kLowestSampleRate &&
                            format.sampleRate <= barsandtone::lineup::kHighestSampleRate),
                      "only formats out of range are refused");
        return 0;
    }
    fuzz::Require(report.channelCount == format.channelCount &&
                      report.channels.size() == static_cast<std::size_t>(format.channelCount),
                  "the report has a line for every channel");
    fuzz::Require(report.confidence >= 0.0 && report.confidence <= 1.0,
                  "confidence lies in [0, 1]");
    fuzz::Require(Finite(report.cycleSeconds) && Finite(report.loudnessLufs),
                  "cycle and loudness are numbers");
    for (const barsandtone::lineup::ChannelReport& channel : report.channels) {
        fuzz::Require(Finite(channel.levelDbfs) && Finite(channel.levelErrorDb) &&
                          Finite(channel.frequencyHz) && Finite(channel.delaySamples),
                      "every channel's figures are numbers");
    }
    fuzz::Require(report.Passed() == report.problems.empty(), "the verdict follows the problems");
    const std::string json = barsandtone::app::VerifyReportJson(report, file.Path());
    for (const char* refused : {": nan", ": -nan", ": inf", ": -inf"}) {
        fuzz::Require(json.find(refused) == std::string::npos,
                      "the JSON holds no value a reader refuses");
    }
    return 0;
}
