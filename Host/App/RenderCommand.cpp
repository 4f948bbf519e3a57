#include "RenderCommand.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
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

// What the audio carries, in the words of the dialog.
std::string AudioContent(const ToneSettings& settings) {
    constexpr std::array<const char*, 4> kFormatNames = {
        "EBU Stereo (1000 Hz)", "EBU Stereo (400 Hz)", "EBU Multichannel (5.1)", "BLITS (5.1)"};
    const int32_t format = settings.identifierFormat;
    if (settings.mode == kModeIdentifyChannels) {
        if (format < 0 || format >= static_cast<int32_t>(kFormatNames.size())) {
            return "channel identification format " + std::to_string(format);
        }
        return std::string("channel identification, ") + kFormatNames[format];
    }
    std::array<char, 96> text{};
    std::snprintf(text.data(), text.size(), "steady tone, %g Hz at %.2f dBFS",
                  static_cast<double>(settings.frequency),
                  20.0 * std::log10(static_cast<double>(settings.amplitude)));
    return text.data();
}

int64_t AudioLength(const RenderOptions& options, const Clip& clip) {
    if (!options.durationSeconds) return clip.DurationSamples();
    return std::llround(*options.durationSeconds * clip.SampleRate());
}

// A RIFF file counts its bytes in 32 bits.
void RequireWavFits(int64_t samples, int32_t channels) {
    constexpr double kLargestData = std::numeric_limits<uint32_t>::max() - 4096.0;
    const double bytes = static_cast<double>(samples) * channels * sizeof(float);
    if (bytes > kLargestData) {
        throw UsageError(
            "the audio would be larger than a WAV file can hold (4 GiB); "
            "ask for a shorter --duration");
    }
}

void RequireClipAsAsked(const RenderOptions& options, const Clip& clip) {
    if (clip.SampleRate() != options.sampleRate || clip.ChannelCount() != options.channelCount) {
        throw HostError("the module describes a clip of " + std::to_string(clip.ChannelCount()) +
                        " channels at " + ShortestText(clip.SampleRate()) + " Hz, not the " +
                        std::to_string(options.channelCount) + " channels at " +
                        ShortestText(options.sampleRate) + " Hz that the host set");
    }
}

void WriteAudio(const hostkit::Importer& importer, const Clip& clip, int64_t samples,
                uint32_t blockSize, const StagedFile& file) {
    WavWriter wav(file, static_cast<int32_t>(clip.SampleRate()), clip.ChannelCount());
    RenderAudioTrack(importer, clip, samples, blockSize,
                     [&wav](std::span<const std::vector<float>> channels, std::size_t frames) {
                         wav.Write(channels, frames);
                     });
    wav.Close();
}

void WriteWaveform(const hostkit::Importer& importer, const Clip& clip, int64_t samples,
                   const RenderOptions& options, const StagedFile& file) {
    const PeakData peaks = RenderClipPeaks(importer, clip, samples, options.waveformWidth);
    // The lanes follow the channels of the WAV file, as an editor shows the file.
    const std::vector<int> lanes = WavLayoutFor(clip.ChannelCount()).moduleChannelAt;
    WritePng(file, DrawWaveform(peaks, lanes, options.waveformHeight));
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
    RequireWavFits(samples, clip.ChannelCount());
    const uint32_t pixelFormat =
        options.pixelFormat ? *options.pixelFormat : OfferedPixelFormat(importer);

    // Every file staged first, so that one that could not be placed is found
    // before the work.
    StagedOutputs outputs(options.outputDir);
    const StagedFile audio = outputs.Stage(kAudioFile);
    const StagedFile frame = outputs.Stage(kFrameFile);
    const StagedFile waveform = outputs.Stage(kWaveformFile);
    WriteAudio(importer, clip, samples, options.blockSize, audio);
    WritePng(frame, CaptureFrame(importer, options.frameWidth, options.frameHeight, pixelFormat));
    WriteWaveform(importer, clip, samples, options, waveform);
    outputs.Commit();

    std::printf("Rendered HD Bars and Tone into %s:\n", outputs.Folder().c_str());
    std::printf("  audio: %s%s\n", AudioContent(settings.record).c_str(),
                settings.editedByModule ? "" : " (the module's defaults: it offers no settings)");
    std::printf("  %s  %lld samples x %d channels at %.0f Hz, 32-bit float\n",
                outputs.FinalPath(kAudioFile).c_str(), static_cast<long long>(samples),
                static_cast<int>(clip.ChannelCount()), static_cast<double>(clip.SampleRate()));
    std::printf("  %s  %d x %d bars\n", outputs.FinalPath(kFrameFile).c_str(),
                static_cast<int>(options.frameWidth), static_cast<int>(options.frameHeight));
    std::printf("  %s  %d x %d peaks, one lane per channel\n",
                outputs.FinalPath(kWaveformFile).c_str(), static_cast<int>(options.waveformWidth),
                static_cast<int>(options.waveformHeight));
}

}  // namespace barsandtone
