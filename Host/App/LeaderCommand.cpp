#include "LeaderCommand.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "AudibleTone.h"
#include "AudioTrack.h"
#include "Clip.h"
#include "ClipSettings.h"
#include "FrameToPicture422.h"
#include "HostErrors.h"
#include "HostKit/Importer.h"
#include "HostRecords.h"
#include "Interruption.h"
#include "Media/LeaderMemory.h"
#include "Media/LeaderWriter.h"
#include "Media/LibraryMessages.h"
#include "Media/MediaError.h"
#include "ModuleFile.h"
#include "ModuleStatus.h"
#include "NumberText.h"
#include "Opalith/FrameHost.h"
#include "PcmSamples.h"
#include "ProgressLine.h"
#include "StagedOutputs.h"
#include "Timecode.h"
#include "WavChannelLayout.h"

namespace barsandtone {
namespace {

// The two SD rasters keep the module's SD bars and BT.601; every other raster
// gets the HD bars (with the luma ramp) re-coded to BT.709.
struct Raster {
    int32_t width, height;
    media::ColourStandard colour;
};
constexpr Raster kStandardDefinition[] = {
    {720, 486, media::ColourStandard::kBt601Lines525},
    {720, 576, media::ColourStandard::kBt601Lines625},
};

const Raster* StandardDefinitionRaster(int32_t width, int32_t height) {
    for (const Raster& raster : kStandardDefinition) {
        if (raster.width == width && raster.height == height) return &raster;
    }
    return nullptr;
}

// Everything the leader is made of, settled before anything is written.
struct LeaderPlan {
    media::LeaderStreams streams;
    VideoFrameRate rate;
    Timecode start;
    int64_t barsFrames;
    int64_t blackFrames;
    uint32_t pixelFormat;
    media::YCbCrMatrix matrix;
};

const media::ContainerFormat& ContainerFor(const std::filesystem::path& file) {
    const media::ContainerFormat* container = media::ContainerForFile(file);
    if (container == nullptr) {
        std::string known;
        for (const media::ContainerFormat& format : media::ContainerFormats()) {
            known += (known.empty() ? "" : ", ") + std::string(format.extension) + " (" +
                     std::string(format.description) + ")";
        }
        throw UsageError("the file name " + file.filename().string() +
                         " picks no container; its extension must be one of " + known);
    }
    return *container;
}

media::VideoCodec CodecFor(const LeaderOptions& options, const media::ContainerFormat& container) {
    if (options.codec.empty()) return container.codecs.front();
    const media::VideoCodecFormat* codec = media::VideoCodecNamed(options.codec);
    if (codec == nullptr) {
        std::string known;
        for (const media::VideoCodecFormat& format : media::VideoCodecFormats()) {
            known += (known.empty() ? "" : ", ") + std::string(format.name);
        }
        throw UsageError("unknown --codec \"" + options.codec + "\"; the codecs are " + known);
    }
    return codec->codec;
}

// A section's length in whole frames; says so when the seconds are not (a
// decimal such as 0.12 s at 25 fps is whole up to the rounding of its digits).
int64_t FramesOf(const char* option, double seconds, const VideoFrameRate& rate) {
    const double exact = seconds * rate.Hz();
    const int64_t frames = std::llround(exact);
    if (std::abs(static_cast<double>(frames) - exact) > 1e-6) {
        std::fprintf(stderr,
                     "barsandtone: %s %s is %.3f frames at %s fps; rounded to %lld frames "
                     "(%.3f s)\n",
                     option, ShortestText(seconds).c_str(), exact, std::string(rate.name).c_str(),
                     static_cast<long long>(frames), static_cast<double>(frames) / rate.Hz());
    }
    return frames;
}

LeaderPlan PlanLeader(const LeaderOptions& options) {
    const media::ContainerFormat& container = ContainerFor(options.file);
    const VideoFrameRate& rate = options.rate;
    const Timecode start =
        Timecode::Parse(options.timecode, TimecodeFormatFor(rate, options.nonDrop));
    const Raster* sd = StandardDefinitionRaster(options.frameWidth, options.frameHeight);

    media::LeaderStreams streams;
    streams.container = container.container;
    streams.codec = CodecFor(options, container);
    streams.width = options.frameWidth;
    streams.height = options.frameHeight;
    streams.rateNumerator = rate.numerator;
    streams.rateDenominator = rate.denominator;
    streams.colour = sd ? sd->colour : media::ColourStandard::kBt709;
    streams.sampleRate = static_cast<int32_t>(options.sampleRate);
    streams.channelCount = options.channelCount;
    streams.timecode = start.Text();
    const std::string refusal = media::WhyNotWritable(streams);
    if (!refusal.empty()) throw UsageError(refusal);
    const std::string lack = media::FitToMemory(streams, media::AvailableMemory());
    if (!lack.empty()) throw HostError(lack);

    const int64_t bars = FramesOf("--bars-seconds", options.barsSeconds, rate);
    const int64_t black = FramesOf("--black-seconds", options.blackSeconds, rate);
    if (bars + black < 1) throw UsageError("the leader would be shorter than one frame");
    const uint32_t pixelFormat =
        options.pixelFormat.value_or(sd ? PixelFormatYCbCr8 : PixelFormatYCbCr32f);
    const media::YCbCrMatrix matrix = sd ? media::YCbCrMatrix::kBt601 : media::YCbCrMatrix::kBt709;
    return {streams, rate, start, bars, black, pixelFormat, matrix};
}

// The module's bars, frame by frame: each frame is requested as a host
// requests it; only a frame whose pixels differ from the one before is
// converted again. [one thread]
class BarsPictures {
  public:
    BarsPictures(const hostkit::Importer& importer, const LeaderPlan& plan)
        : mImporter(importer),
          mFrame(plan.streams.width, plan.streams.height, plan.pixelFormat),
          mMatrix(plan.matrix) {}

    const media::Picture422& Next() {
        FrameRequest request{};
        request.frameWidth = mFrame.Description().width;
        request.frameHeight = mFrame.Description().height;
        request.pixelFormat = mFrame.Description().pixelFormat;
        request.frameHandle = mFrame.Handle();
        RequireDone("RenderFrame", mImporter.RenderFrame(request));
        if (!mPicture || !SameAsLast()) {
            mPicture = Picture422FromFrame(Pixels(), mMatrix);
            KeepLast();
        }
        return *mPicture;
    }

  private:
    FramePixels Pixels() const {
        const PPixDescription& description = mFrame.Description();
        return {reinterpret_cast<const std::byte*>(mFrame.MemoryLine(0)), description.rowBytes,
                description.width, description.height, description.pixelFormat};
    }

    bool SameAsLast() const {
        const std::size_t lineBytes = mFrame.LineBytes();
        for (int32_t line = 0; line < mFrame.Description().height; ++line) {
            if (std::memcmp(mFrame.MemoryLine(line), mLast.data() + line * lineBytes, lineBytes) !=
                0) {
                return false;
            }
        }
        return true;
    }

    void KeepLast() {
        const std::size_t lineBytes = mFrame.LineBytes();
        mLast.resize(lineBytes * static_cast<std::size_t>(mFrame.Description().height));
        for (int32_t line = 0; line < mFrame.Description().height; ++line) {
            std::memcpy(mLast.data() + line * lineBytes, mFrame.MemoryLine(line), lineBytes);
        }
    }

    const hostkit::Importer& mImporter;
    opalith::host::Frame mFrame;
    media::YCbCrMatrix mMatrix;
    std::vector<uint8_t> mLast;  // the pixels of the last frame, line after line
    std::optional<media::Picture422> mPicture;
};

// The module's audio, one frame's span at a time, as interleaved 24-bit codes
// in the file's channel order (5.1 as L R C LFE Ls Rs). [one thread]
class FrameAudio {
  public:
    FrameAudio(const hostkit::Importer& importer, const Clip& clip)
        : mImporter(importer),
          mClip(clip),
          mModuleChannelAt(WavLayoutFor(clip.ChannelCount()).moduleChannelAt),
          mBuffers(mModuleChannelAt.size()) {}

    // One request for the frame's span; more only where a frame at a very
    // high sample rate holds more than the host asks for at once.
    std::span<const int32_t> Tone(int64_t start, uint32_t count) {
        for (std::vector<float>& buffer : mBuffers) buffer.resize(count);
        std::vector<float*> table(mBuffers.size());
        for (uint32_t done = 0; done < count;) {
            const uint32_t part = std::min(count - done, kLongestAudioRequest);
            for (std::size_t c = 0; c < table.size(); ++c) table[c] = mBuffers[c].data() + done;
            RequestAudio(mImporter, mClip, start + done, part, table);
            done += part;
        }
        mCodes.resize(static_cast<std::size_t>(count) * mBuffers.size());
        std::size_t at = 0;
        for (uint32_t s = 0; s < count; ++s) {
            for (const int channel : mModuleChannelAt) {
                mCodes[at++] = ToPcmCode(mBuffers[static_cast<std::size_t>(channel)][s], 24);
            }
        }
        return mCodes;
    }

    std::span<const int32_t> Silence(uint32_t count) {
        mCodes.assign(static_cast<std::size_t>(count) * mBuffers.size(), 0);
        return mCodes;
    }

  private:
    const hostkit::Importer& mImporter;
    const Clip& mClip;
    std::vector<int> mModuleChannelAt;
    std::vector<std::vector<float>> mBuffers;  // one per module channel
    std::vector<int32_t> mCodes;
};

std::string ProgressDetail(int64_t done, int64_t total, double seconds, double rateHz) {
    std::array<char, 96> text{};
    const double speed = seconds > 0.0 ? static_cast<double>(done) / rateHz / seconds : 0.0;
    std::snprintf(text.data(), text.size(), "%lld of %lld frames, %.1fx real time",
                  static_cast<long long>(done), static_cast<long long>(total), speed);
    return text.data();
}

void WriteLeader(const hostkit::Importer& importer, const Clip& clip, const LeaderPlan& plan,
                 const StagedFile& file) {
    media::LeaderWriter writer(file.descriptor, plan.streams);
    BarsPictures bars(importer, plan);
    FrameAudio audio(importer, clip);
    const media::Picture422 black(plan.streams.width, plan.streams.height);
    const int64_t total = plan.barsFrames + plan.blackFrames;
    ProgressLine progress("Writing the leader");
    for (int64_t frame = 0; frame < total; ++frame) {
        StopIfInterrupted();
        const int64_t start = SamplesBeforeFrame(frame, plan.rate, plan.streams.sampleRate);
        const auto count = static_cast<uint32_t>(
            SamplesBeforeFrame(frame + 1, plan.rate, plan.streams.sampleRate) - start);
        if (frame < plan.barsFrames) {
            const media::Picture422& picture = bars.Next();
            writer.WriteFrame(picture, audio.Tone(start, count));
        } else {
            writer.WriteFrame(black, audio.Silence(count));
        }
        progress.Update(static_cast<double>(frame + 1) / static_cast<double>(total),
                        ProgressDetail(frame + 1, total, progress.Elapsed(), plan.rate.Hz()));
    }
    writer.Finish();
}

void PrintSummary(const LeaderPlan& plan, const ClipSettings& settings,
                  const std::filesystem::path& file) {
    const media::LeaderStreams& streams = plan.streams;
    const int64_t total = plan.barsFrames + plan.blackFrames;
    const char* colour = streams.colour == media::ColourStandard::kBt709 ? "BT.709" : "BT.601";
    std::printf("Wrote a line-up leader to %s (%s, %s):\n", file.c_str(),
                std::string(media::FormatOf(streams.container).description).c_str(),
                std::string(media::FormatOf(streams.codec).description).c_str());
    std::printf("  video: %dx%d at %s fps, 10-bit 4:2:2 %s; %lld frames of bars, %lld of black\n",
                static_cast<int>(streams.width), static_cast<int>(streams.height),
                std::string(plan.rate.name).c_str(), colour,
                static_cast<long long>(plan.barsFrames), static_cast<long long>(plan.blackFrames));
    std::printf("  audio: %s%s; %d channels at %d Hz, 24-bit PCM\n",
                AudioKind(settings.record).c_str(), AudioContent(settings.record).c_str(),
                static_cast<int>(streams.channelCount), static_cast<int>(streams.sampleRate));
    std::printf("  timecode: %s to %s; the next frame is %s\n", plan.start.Text().c_str(),
                (plan.start + (total - 1)).Text().c_str(), (plan.start + total).Text().c_str());
}

}  // namespace

void RunLeader(const LeaderOptions& options) {
    media::ShowLibraryErrorsOnly();
    const LeaderPlan plan = PlanLeader(options);
    const hostkit::Importer importer(ModuleFileToLoad(options.moduleFile));
    const ClipSettings settings =
        CreateClipSettings(importer, options.sampleRate, options.channelCount, options.dialog);
    const Clip clip(importer, settings.record);
    RequireClipAsAsked(clip, options.sampleRate, options.channelCount);
    RequireAudibleTone(settings.record);

    const std::filesystem::path folder =
        options.file.has_parent_path() ? options.file.parent_path() : ".";
    StagedOutputs outputs(folder, StagedOutputs::Staging::kUnnamed,
                          StagedOutputs::MissingFolder::kRefuse);
    const StagedFile file = outputs.Stage(options.file.filename().string());
    try {
        WriteLeader(importer, clip, plan, file);
    } catch (const media::MediaError& error) {
        throw HostError("cannot write " + file.finalPath.string() + ": " + error.what());
    }
    outputs.Commit();
    PrintSummary(plan, settings, file.finalPath);
}

}  // namespace barsandtone
