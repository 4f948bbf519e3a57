/*
 * Renders a clip to a WAV file, a picture of one frame and a picture of its waveform. RunRender
 * opens the session, settles the length and formats, stages the three files, has the helpers fill
 * them, and commits them together before it prints the summary. One sample count and one channel
 * layout serve both the audio and the waveform, so the picture matches the file.
 */
#include "App/RenderCommand.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "App/AudibleTone.h"
#include "App/ExitStatus.h"
#include "App/ProgressLine.h"
#include "Base/ChannelLayout.h"
#include "Base/HostErrors.h"
#include "Base/NumberText.h"
#include "Clip/ClipSession.h"
#include "Media/FrameToRgb.h"
#include "Media/PngWriter.h"
#include "Media/StagedOutputs.h"
#include "Media/WavWriter.h"
#include "Media/WaveformPicture.h"

namespace barsandtone::app {
namespace {

constexpr const char* kAudioFile = "audio.wav";
constexpr const char* kFrameFile = "frame.png";
constexpr const char* kWaveformFile = "waveform.png";

// The requested time is rounded to the nearest sample: 0.5 seconds at 48000 Hz is 24000. A very
// short time can round to 0, as 0.00001 seconds does (0.48 samples), which RunRender refuses.
int64_t AudioLength(const RenderOptions& options, const clip::Clip& clip) {
    if (!options.durationSeconds) return clip.DurationSamples();
    return std::llround(*options.durationSeconds * clip.SampleRate());
}

media::WavFormat AudioFileFormat(const RenderOptions& options, const clip::Clip& clip,
                                 const ToneSettings& settings, int64_t samples) {
    media::WavFormat format;
    format.sampleRate = static_cast<int32_t>(clip.SampleRate());
    format.layout = LayoutForCount(clip.ChannelCount());
    // Only the mask is replaced; the layout's channel order stays as the channel count set it.
    if (options.channelMask) format.layout.speakerMask = *options.channelMask;
    format.sampleFormat = options.sampleFormat;
    format.rf64 = media::NeedsRf64(samples, clip.ChannelCount(), options.sampleFormat);
    if (options.startTimecode) {
        // The timecode becomes a count of samples at the clip's own rate: 10:00:00:00 at 25 frames
        // a second and 48000 Hz is 36000 seconds, or 1728000000 samples.
        const int64_t timeReference =
            options.startTimecode->SamplesSinceMidnight(static_cast<int64_t>(clip.SampleRate()));
        format.broadcast = media::BroadcastInfo{clip::AudioContent(settings), "barsandtone",
                                                static_cast<uint64_t>(timeReference)};
    }
    return format;
}

// The source drives the work: PlayAudio hands over blocks of audio and reports progress through
// the two callbacks. Both capture locals by reference, so they must not be kept beyond the call.
// The file is closed here, ahead of the commit in RunRender.
void WriteAudio(clip::ClipSource& source, int64_t samples, uint32_t blockSize,
                const media::WavFormat& format, const media::StagedFile& file) {
    media::WavWriter wav(file, format);
    ProgressLine progress("Rendering audio");
    source.PlayAudio(
        samples, blockSize,
        [&wav](std::span<const std::vector<float>> channels, std::size_t frames) {
            wav.Write(channels, frames);
        },
        [&progress](int64_t done, int64_t total) {
            progress.Update(static_cast<double>(done) / static_cast<double>(total));
        });
    wav.Close();
}

// "24-bit PCM", and what else the file is: "RF64", its time reference.
std::string AudioFileText(const media::WavFormat& format, const RenderOptions& options) {
    std::string text(NameOf(format.sampleFormat).description);
    if (format.rf64) text += ", RF64";
    if (format.broadcast) {
        // Reading startTimecode needs no check of its own, because AudioFileFormat sets
        // `broadcast` only when the option is present.
        text += ", starts at " + options.startTimecode->Text() + " (time reference " +
                std::to_string(format.broadcast->timeReference) + ")";
    }
    return text;
}

void WriteWaveform(const clip::ClipSource& source, int64_t samples, const RenderOptions& options,
                   const ChannelLayout& layout, const media::StagedFile& file) {
    // Peaks are requested for the rendered length, which --duration may make different from the
    // clip's own, and in the number that the picture's width asks for.
    const PeakData peaks = source.Peaks(samples, options.waveformWidth);
    // The lanes follow the channels of the WAV file, as an editor shows the file.
    const std::vector<std::string> names = ChannelNames(layout);
    std::vector<media::WaveformLane> lanes;
    for (std::size_t channel = 0; channel < names.size(); ++channel) {
        // A lane pairs a name in file order with the module's channel stored at that place, so the
        // two orders may differ, as they can for 5.1.
        lanes.push_back({layout.moduleChannelAt[channel], names[channel]});
    }
    const double seconds = static_cast<double>(samples) / source.TheClip().SampleRate();
    media::WritePng(file, media::DrawWaveform(peaks, lanes, seconds, options.waveformHeight));
}

}  // namespace

int RunRender(const RenderOptions& options) {
    // The clip, settings and source below are references obtained from the session, so it must
    // outlive their use.
    clip::ClipSession session(options, options.dialog);
    const clip::Clip& clip = session.TheClip();
    const clip::ClipSettings& settings = session.Settings();
    clip::ClipSource& source = session.Source();
    // This check and the one on length come before the outputs are set up, so a refused request
    // stages no files.
    RequireAudibleTone(settings.record);
    const int64_t samples = AudioLength(options, clip);
    if (samples < 1) throw UsageError("--duration is shorter than one sample");
    const media::WavFormat audioFormat = AudioFileFormat(options, clip, settings.record, samples);
    // The source is asked for its offered format only when the user named none.
    const uint32_t pixelFormat =
        options.pixelFormat ? *options.pixelFormat : source.OfferedPixelFormat();

    // Every file staged first, so that one that could not be placed is found
    // before the work.
    media::StagedOutputs outputs(options.outputDir);
    const media::StagedFile audio = outputs.Stage(kAudioFile);
    const media::StagedFile frame = outputs.Stage(kFrameFile);
    const media::StagedFile waveform = outputs.Stage(kWaveformFile);
    WriteAudio(source, samples, options.blockSize, audioFormat, audio);
    media::WritePng(frame, media::RgbFromFrame(
                               source.Frame(options.frameWidth, options.frameHeight, pixelFormat)));
    WriteWaveform(source, samples, options, audioFormat.layout, waveform);
    // Commit must follow all three writers. An exception from any of them leaves the function
    // before this line, so an incomplete set is never committed.
    outputs.Commit();
    std::printf("Rendered HD Bars and Tone into %s:\n", outputs.Folder().c_str());
    std::printf("  audio: %s%s%s\n", clip::AudioKind(settings.record).c_str(),
                clip::AudioContent(settings.record).c_str(),
                settings.editedByModule ? "" : " (the module's defaults: it offers no settings)");
    std::printf("  %s  %s x %s at %.0f Hz, %s\n", outputs.FinalPath(kAudioFile).c_str(),
                Counted(samples, "sample").c_str(), Counted(clip.ChannelCount(), "channel").c_str(),
                static_cast<double>(clip.SampleRate()),
                AudioFileText(audioFormat, options).c_str());
    std::printf("  %s  %d x %d bars\n", outputs.FinalPath(kFrameFile).c_str(),
                static_cast<int>(options.frameWidth), static_cast<int>(options.frameHeight));
    std::printf("  %s  %d x %d peaks, one lane per channel\n",
                outputs.FinalPath(kWaveformFile).c_str(), static_cast<int>(options.waveformWidth),
                static_cast<int>(options.waveformHeight));
    return kExitSuccess;
}

}  // namespace barsandtone::app
