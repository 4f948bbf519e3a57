#include "App/LeaderCommand.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "App/CreationDate.h"
#include "App/ExitStatus.h"
#include "App/ProgressLine.h"
#include "Base/HostErrors.h"
#include "Base/NumberText.h"
#include "Base/Suggestions.h"
#include "Clip/ClipSession.h"
#include "Leader/LeaderPlan.h"
#include "Leader/LeaderWriting.h"
#include "Leader/Section.h"
#include "Media/LeaderFormats.h"
#include "Media/MediaError.h"
#include "Media/StagedOutputs.h"

namespace barsandtone::app {
namespace {

const media::ContainerFormat& ContainerFor(const std::filesystem::path& file) {
    const media::ContainerFormat* container = media::ContainerForFile(file);
    if (container == nullptr) {
        std::vector<std::string> known;
        for (const media::ContainerFormat& format : media::ContainerFormats()) {
            known.push_back(std::string(format.extension) + " (" + std::string(format.description) +
                            ")");
        }
        throw UsageError("the file name " + file.filename().string() +
                         " picks no container; its extension must be one of " +
                         NameList(known, ", "));
    }
    return *container;
}

media::VideoCodec CodecFor(const LeaderOptions& options, const media::ContainerFormat& container) {
    if (options.codec.empty()) return container.codecs.front();
    const media::VideoCodecFormat* codec = media::VideoCodecNamed(options.codec);
    if (codec == nullptr) {
        std::vector<std::string> known;
        for (const media::VideoCodecFormat& format : media::VideoCodecFormats()) {
            known.emplace_back(format.name);
        }
        throw UsageError("unknown --codec \"" + options.codec + "\"; the codecs are " +
                         NameList(known, ", ") + DidYouMean(options.codec, known));
    }
    return codec->codec;
}

// A section's length in whole frames; says so when the seconds are not (a
// decimal such as 0.12 s at 25 fps is whole up to the rounding of its digits).
int64_t FramesOf(std::string_view option, double seconds, const VideoFrameRate& rate) {
    const double exact = seconds * rate.Hz();
    const int64_t frames = std::llround(exact);
    if (std::abs(static_cast<double>(frames) - exact) > 1e-6) {
        std::fprintf(stderr,
                     "barsandtone: %s %s is %.3f frames at %s fps; rounded to %lld frames "
                     "(%.3f s)\n",
                     std::string(option).c_str(), ShortestText(seconds).c_str(), exact,
                     std::string(rate.name).c_str(), static_cast<long long>(frames),
                     static_cast<double>(frames) / rate.Hz());
    }
    return frames;
}

leader::LeaderPlan PlanFromOptions(const LeaderOptions& options) {
    const media::ContainerFormat& container = ContainerFor(options.file);
    const VideoFrameRate& rate = options.rate;
    const Timecode start =
        Timecode::Parse(options.timecode, TimecodeFormatFor(rate, options.nonDrop));
    const leader::RasterColour raster =
        leader::ColourOfRaster(options.frameWidth, options.frameHeight);

    media::LeaderStreams streams;
    streams.container = container.container;
    streams.codec = CodecFor(options, container);
    streams.width = options.frameWidth;
    streams.height = options.frameHeight;
    streams.rateNumerator = rate.numerator;
    streams.rateDenominator = rate.denominator;
    streams.colour = raster.colour;
    const media::StandardDefinitionRaster* standard =
        media::StandardDefinitionRasterOf(streams.width, streams.height);
    streams.interlaced = options.interlaced;
    streams.topFieldFirst =
        options.topFieldFirst.value_or(standard == nullptr || !standard->bottomFieldFirst);
    if (!options.aspect.empty()) {
        const auto sampleAspect =
            media::SampleAspectFor(streams.width, streams.height, options.aspect);
        if (!sampleAspect) {
            throw UsageError("--aspect " + options.aspect + " does not fit " +
                             std::to_string(streams.width) + "x" + std::to_string(streams.height) +
                             ": only 720x486 and 720x576 take a pixel aspect, and other rasters "
                             "have square pixels");
        }
        std::tie(streams.sampleAspectNumerator, streams.sampleAspectDenominator) = *sampleAspect;
    } else if (standard != nullptr) {
        streams.sampleAspectNumerator = standard->narrow[0];
        streams.sampleAspectDenominator = standard->narrow[1];
    }
    streams.sampleRate = static_cast<int32_t>(options.sampleRate);
    streams.channelCount = options.channelCount;
    streams.monoTracks = options.monoTracks;
    streams.timecode = start.Text();
    const CreationDate date = FileCreationDate();
    streams.creationTime = date.secondsSinceEpoch;
    streams.reproducible = date.reproducible;
    const std::string refusal = media::WhyNotWritable(streams);
    if (!refusal.empty()) throw UsageError(refusal);

    std::vector<leader::SectionLength> lengths;
    const std::span<const leader::SectionKind> kinds = leader::SectionKinds();
    for (std::size_t s = 0; s < kinds.size(); ++s) {
        lengths.push_back(
            {&kinds[s], FramesOf(kinds[s].lengthOption, options.sectionSeconds[s], rate)});
    }
    return leader::PlanLeader(streams, start, options.pixelFormat.value_or(raster.pixelFormat),
                              raster.matrix, lengths);
}

std::string Frames(int64_t count) {
    return std::to_string(count) + (count == 1 ? " frame" : " frames");
}

// "1500 frames of bars, 750 of black".
std::string SectionsText(const leader::LeaderPlan& plan) {
    std::string text;
    for (const leader::PlannedSection& section : plan.sections) {
        text += text.empty() ? Frames(section.frames) : ", " + std::to_string(section.frames);
        text += " of " + std::string(section.kind->name);
    }
    return text;
}

void PrintSummary(const leader::LeaderPlan& plan, const clip::ClipSettings& settings,
                  const std::filesystem::path& file) {
    const media::LeaderStreams& streams = plan.streams;
    const char* colour = streams.colour == media::ColourStandard::kBt709 ? "BT.709" : "BT.601";
    std::printf("Wrote a line-up leader to %s (%s, %s):\n", file.c_str(),
                std::string(media::FormatOf(streams.container).description).c_str(),
                std::string(media::FormatOf(streams.codec).description).c_str());
    const std::string scan = !streams.interlaced     ? ""
                             : streams.topFieldFirst ? " interlaced (top field first)"
                                                     : " interlaced (bottom field first)";
    std::printf("  video: %dx%d at %s fps%s, pixel aspect %d:%d, %d-bit 4:2:2 %s; %s\n",
                static_cast<int>(streams.width), static_cast<int>(streams.height),
                std::string(plan.rate.name).c_str(), scan.c_str(),
                static_cast<int>(streams.sampleAspectNumerator),
                static_cast<int>(streams.sampleAspectDenominator),
                static_cast<int>(media::FormatOf(streams.codec).bitDepth), colour,
                SectionsText(plan).c_str());
    std::printf("  audio: %s%s; %d channels at %d Hz, 24-bit PCM%s\n",
                clip::AudioKind(settings.record).c_str(),
                clip::AudioContent(settings.record).c_str(), static_cast<int>(streams.channelCount),
                static_cast<int>(streams.sampleRate),
                streams.monoTracks ? ", one mono track each" : "");
    std::printf("  timecode: %s to %s; the next frame is %s\n", plan.start.Text().c_str(),
                (plan.start + (plan.TotalFrames() - 1)).Text().c_str(), plan.End().Text().c_str());
}

std::string ProgressDetail(int64_t done, int64_t total, double seconds, double rateHz) {
    std::array<char, 96> text{};
    const double speed = seconds > 0.0 ? static_cast<double>(done) / rateHz / seconds : 0.0;
    std::snprintf(text.data(), text.size(), "%lld of %lld frames, %.1fx real time",
                  static_cast<long long>(done), static_cast<long long>(total), speed);
    return text.data();
}

}  // namespace

int RunLeader(const LeaderOptions& options) {
    const leader::LeaderPlan plan = PlanFromOptions(options);
    clip::ClipSession session(options, options.dialog);

    const std::filesystem::path folder =
        options.file.has_parent_path() ? options.file.parent_path() : ".";
    media::StagedOutputs outputs(folder);
    const media::StagedFile file = outputs.Stage(options.file.filename().string());
    {
        ProgressLine progress("Writing the leader");
        try {
            leader::WriteLeader(
                plan, session.Source(), file.descriptor, [&](int64_t done, int64_t total) {
                    progress.Update(
                        static_cast<double>(done) / static_cast<double>(total),
                        ProgressDetail(done, total, progress.Elapsed(), plan.rate.Hz()));
                });
        } catch (const media::MediaError& error) {
            throw HostError("cannot write " + file.finalPath.string() + ": " + error.what());
        }
    }
    outputs.Commit();
    PrintSummary(plan, session.Settings(), file.finalPath);
    return kExitSuccess;
}

}  // namespace barsandtone::app
