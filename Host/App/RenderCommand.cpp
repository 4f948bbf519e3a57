#include "RenderCommand.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "AudioTrack.h"
#include "Clip.h"
#include "ClipSettings.h"
#include "FrameCapture.h"
#include "HostErrors.h"
#include "HostKit/Importer.h"
#include "ModuleFile.h"
#include "NumberText.h"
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

// What the audio carries, in the words of the dialog: "1000 Hz at -18.00
// dBFS" or the identification format's name.
std::string AudioContent(const ToneSettings& settings) {
    constexpr std::array<const char*, 4> kFormatNames = {
        "EBU Stereo (1000 Hz)", "EBU Stereo (400 Hz)", "EBU Multichannel (5.1)", "BLITS (5.1)"};
    const int32_t format = settings.identifierFormat;
    if (settings.mode == kModeIdentifyChannels) {
        if (format < 0 || format >= static_cast<int32_t>(kFormatNames.size())) {
            return "channel identification format " + std::to_string(format);
        }
        return kFormatNames[format];
    }
    std::array<char, 96> text{};
    std::snprintf(text.data(), text.size(), "%g Hz at %.2f dBFS",
                  static_cast<double>(settings.frequency),
                  20.0 * std::log10(static_cast<double>(settings.amplitude)));
    return text.data();
}

std::string AudioKind(const ToneSettings& settings) {
    return settings.mode == kModeIdentifyChannels ? "channel identification, " : "steady tone, ";
}

int64_t AudioLength(const RenderOptions& options, const Clip& clip) {
    if (!options.durationSeconds) return clip.DurationSamples();
    return std::llround(*options.durationSeconds * clip.SampleRate());
}

void RequireClipAsAsked(const RenderOptions& options, const Clip& clip) {
    if (clip.SampleRate() != options.sampleRate || clip.ChannelCount() != options.channelCount) {
        throw HostError("the module describes a clip of " + std::to_string(clip.ChannelCount()) +
                        " channels at " + ShortestText(clip.SampleRate()) + " Hz, not the " +
                        std::to_string(options.channelCount) + " channels at " +
                        ShortestText(options.sampleRate) + " Hz that the host set");
    }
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
    RequireClipAsAsked(options, clip);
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
