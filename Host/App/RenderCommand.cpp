#include "RenderCommand.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "AudibleTone.h"
#include "AudioTrack.h"
#include "Clip.h"
#include "ClipSettings.h"
#include "FrameCapture.h"
#include "HostErrors.h"
#include "HostKit/Importer.h"
#include "ModuleFile.h"
#include "PngWriter.h"
#include "StagedOutputs.h"
#include "WavChannelLayout.h"
#include "WavWriter.h"
#include "WaveformPicture.h"

namespace barsandtone {
namespace {

constexpr const char* kAudioFile = "audio.wav";
constexpr const char* kFrameFile = "frame.png";
constexpr const char* kWaveformFile = "waveform.png";

int64_t AudioLength(const RenderOptions& options, const Clip& clip) {
    if (!options.durationSeconds) return clip.DurationSamples();
    return std::llround(*options.durationSeconds * clip.SampleRate());
}

WavFormat AudioFileFormat(const RenderOptions& options, const Clip& clip,
                          const ToneSettings& settings, int64_t samples) {
    WavFormat format;
    format.sampleRate = static_cast<int32_t>(clip.SampleRate());
    format.layout = WavLayoutFor(clip.ChannelCount());
    if (options.channelMask) format.layout.speakerMask = *options.channelMask;
    format.sampleFormat = options.sampleFormat;
    format.rf64 = NeedsRf64(samples, clip.ChannelCount(), options.sampleFormat);
    if (options.startTimecode) {
        const int64_t timeReference =
            options.startTimecode->SamplesSinceMidnight(static_cast<int64_t>(clip.SampleRate()));
        format.broadcast = BroadcastInfo{AudioContent(settings), "barsandtone",
                                         static_cast<uint64_t>(timeReference)};
    }
    return format;
}

void WriteAudio(const hostkit::Importer& importer, const Clip& clip, int64_t samples,
                uint32_t blockSize, const WavFormat& format, const StagedFile& file) {
    WavWriter wav(file, format);
    RenderAudioTrack(importer, clip, samples, blockSize,
                     [&wav](std::span<const std::vector<float>> channels, std::size_t frames) {
                         wav.Write(channels, frames);
                     });
    wav.Close();
}

// "24-bit PCM", and what else the file is: "RF64", its time reference.
std::string AudioFileText(const WavFormat& format, const RenderOptions& options) {
    std::string text(NameOf(format.sampleFormat).description);
    if (format.rf64) text += ", RF64";
    if (format.broadcast) {
        text += ", starts at " + options.startTimecode->Text() + " (time reference " +
                std::to_string(format.broadcast->timeReference) + ")";
    }
    return text;
}

void WriteWaveform(const hostkit::Importer& importer, const Clip& clip, int64_t samples,
                   const RenderOptions& options, const WavChannelLayout& layout,
                   const StagedFile& file) {
    const PeakData peaks = RenderClipPeaks(importer, clip, samples, options.waveformWidth);
    // The lanes follow the channels of the WAV file, as an editor shows the file.
    const std::vector<std::string> names = ChannelNames(layout);
    std::vector<WaveformLane> lanes;
    for (std::size_t channel = 0; channel < names.size(); ++channel) {
        lanes.push_back({layout.moduleChannelAt[channel], names[channel]});
    }
    const double seconds = static_cast<double>(samples) / clip.SampleRate();
    WritePng(file, DrawWaveform(peaks, lanes, seconds, options.waveformHeight));
}

}  // namespace

void RunRender(const RenderOptions& options) {
    const hostkit::Importer importer(ModuleFileToLoad(options.moduleFile));
    const ClipSettings settings =
        CreateClipSettings(importer, options.sampleRate, options.channelCount, options.dialog);
    const Clip clip(importer, settings.record);
    RequireClipAsAsked(clip, options.sampleRate, options.channelCount);
    RequireAudibleTone(settings.record);
    const int64_t samples = AudioLength(options, clip);
    if (samples < 1) throw UsageError("--duration is shorter than one sample");
    const WavFormat audioFormat = AudioFileFormat(options, clip, settings.record, samples);
    const uint32_t pixelFormat =
        options.pixelFormat ? *options.pixelFormat : OfferedPixelFormat(importer);

    // Every file staged first, so that one that could not be placed is found
    // before the work.
    StagedOutputs outputs(options.outputDir);
    const StagedFile audio = outputs.Stage(kAudioFile);
    const StagedFile frame = outputs.Stage(kFrameFile);
    const StagedFile waveform = outputs.Stage(kWaveformFile);
    WriteAudio(importer, clip, samples, options.blockSize, audioFormat, audio);
    WritePng(frame, CaptureFrame(importer, options.frameWidth, options.frameHeight, pixelFormat));
    WriteWaveform(importer, clip, samples, options, audioFormat.layout, waveform);
    outputs.Commit();

    std::printf("Rendered HD Bars and Tone into %s:\n", outputs.Folder().c_str());
    std::printf("  audio: %s%s%s\n", AudioKind(settings.record).c_str(),
                AudioContent(settings.record).c_str(),
                settings.editedByModule ? "" : " (the module's defaults: it offers no settings)");
    std::printf("  %s  %lld samples x %d channels at %.0f Hz, %s\n",
                outputs.FinalPath(kAudioFile).c_str(), static_cast<long long>(samples),
                static_cast<int>(clip.ChannelCount()), static_cast<double>(clip.SampleRate()),
                AudioFileText(audioFormat, options).c_str());
    std::printf("  %s  %d x %d bars\n", outputs.FinalPath(kFrameFile).c_str(),
                static_cast<int>(options.frameWidth), static_cast<int>(options.frameHeight));
    std::printf("  %s  %d x %d peaks, one lane per channel\n",
                outputs.FinalPath(kWaveformFile).c_str(), static_cast<int>(options.waveformWidth),
                static_cast<int>(options.waveformHeight));
}

}  // namespace barsandtone
