/*
 * Plans a line-up leader from the command line, has one clip session per sound group supply it,
 * and writes it to a staged file. The options are first resolved into a LeaderPlan, which the
 * later steps read and do not change. With planOnly the plan is printed and the work ends there;
 * otherwise the sessions are opened, the file is staged, written and committed, and a summary is
 * printed. Groups and clips are matched by index throughout, so both lists must keep the same
 * order.
 */
#include "App/LeaderCommand.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "App/AudibleTone.h"
#include "App/CreationDate.h"
#include "App/ExitStatus.h"
#include "App/LeaderSections.h"
#include "App/LeaderTimeline.h"
#include "App/ProgressLine.h"
#include "App/SlateFields.h"
#include "App/TrackGroups.h"
#include "Base/HostErrors.h"
#include "Base/NumberText.h"
#include "Base/Suggestions.h"
#include "Clip/ClipSession.h"
#include "Clip/PixelFormats.h"
#include "Leader/LeaderPlan.h"
#include "Leader/LeaderWriting.h"
#include "Leader/Section.h"
#include "Media/FileErrors.h"
#include "Media/LeaderFormats.h"
#include "Media/LeaderMemory.h"
#include "Media/MediaError.h"
#include "Media/Raster.h"
#include "Media/StagedOutputs.h"

namespace barsandtone::app {
namespace {

// The container follows from the file name alone. A name that matches none raises UsageError with
// the known extensions listed, so callers get a reference that needs no null check.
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

// Without a codec option the first entry of the container's list is the default, so the order of
// that list matters.
media::VideoCodec CodecFor(const LeaderOptions& options, const media::ContainerFormat& container) {
    if (options.codec.empty()) return container.codecs.front();
    // The command line took only the names of the table.
    return media::VideoCodecNamed(options.codec)->codec;
}

// A slate planned with zero frames counts as no slate. Kinds are compared by address, which relies
// on the planned sections pointing at the same object that SectionKindNamed answers.
bool HasSlate(const leader::LeaderPlan& plan) {
    return std::any_of(
        plan.sections.begin(), plan.sections.end(), [](const leader::PlannedSection& section) {
            return section.kind == leader::SectionKindNamed("slate") && section.frames > 0;
        });
}

// Needs a plan whose sections are settled, since it checks them for a slate. Fields from the slate
// file come first and those typed on the command line are appended after them; a name given in
// both places is not merged here.
leader::SlateText SlateFromOptions(const LeaderOptions& options, const TimecodeFormat& format,
                                   const leader::LeaderPlan& plan) {
    leader::SlateText slate;
    if (!options.slateFile.empty()) slate.fields = ReadSlateFile(options.slateFile);
    for (const std::string& text : options.slateFieldTexts) {
        slate.fields.push_back(ParseSlateField(text));
    }
    slate.technical = !options.slateNoTechnical;
    if (options.programmeDuration) {
        slate.programmeDuration = Timecode::Parse(*options.programmeDuration, format);
    }
    // Tests what the user typed rather than the finished slate, because the technical lines are on
    // by default and must not demand a slate by themselves. It comes after the parsing above, so a
    // malformed field is reported before a missing slate.
    const bool asked = !options.slateFile.empty() || !options.slateFieldTexts.empty() ||
                       options.slateNoTechnical || options.programmeDuration;
    if (asked && !HasSlate(plan)) {
        throw UsageError(
            "the slate's options need a slate among the sections (--sections "
            "...,slate:10,...)");
    }
    return slate;
}

// The groups of --tracks, or one group of --channels with the clip's choices.
std::vector<leader::SoundGroup> GroupsFromOptions(const LeaderOptions& options) {
    // Without --tracks a single group takes the full channel count, so the rest of the code can
    // work on groups in either case.
    if (options.tracks.empty()) return {{options.channelCount, options.dialog, false}};
    return ParseTrackGroups(options.tracks, options.dialog);
}

// Gathers the complete stream description, has it checked, and only then plans the sections. The
// slate comes last because it depends on them. Wrong choices raise UsageError; too little memory
// raises HostError.
leader::LeaderPlan PlanFromOptions(const LeaderOptions& options) {
    const media::ContainerFormat& container = ContainerFor(options.file);
    const VideoFrameRate& rate = options.rate;
    const TimecodeFormat format = TimecodeFormatFor(rate, options.nonDrop);
    // Three cases arise: --timecode alone sets the start, no --timecode sets the programme start,
    // and both options given set both ends.
    leader::LeaderAnchor anchor;
    if (options.timecode) anchor.start = Timecode::Parse(*options.timecode, format);
    // Without --timecode the leader ends on the programme start, by default or not.
    if (!options.timecode || options.programmeStartGiven) {
        anchor.programmeStart = Timecode::Parse(options.programmeStart, format);
    }
    const media::RasterCoding& raster = media::CodingOf(options.frameWidth, options.frameHeight);

    media::LeaderStreams streams;
    streams.container = container.container;
    streams.codec = CodecFor(options, container);
    streams.width = options.frameWidth;
    streams.height = options.frameHeight;
    streams.rateNumerator = rate.numerator;
    streams.rateDenominator = rate.denominator;
    streams.colour = raster.colour;
    streams.interlaced = options.interlaced;
    // An explicit field order wins; otherwise the raster's own order applies.
    streams.topFieldFirst = options.topFieldFirst.value_or(!raster.bottomFieldFirst);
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
    } else {
        // Without --aspect the raster's narrow pixel aspect is used.
        std::tie(streams.sampleAspectNumerator, streams.sampleAspectDenominator) = raster.narrow;
    }
    streams.sampleRate = static_cast<int32_t>(options.sampleRate);
    const std::vector<leader::SoundGroup> groups = GroupsFromOptions(options);
    // The count is summed from zero over the groups: groups of 6 and 2 channels give a count of 8
    // and channelGroups of 6, 2.
    streams.channelCount = 0;
    for (const leader::SoundGroup& group : groups) {
        streams.channelCount += group.channelCount;
        streams.channelGroups.push_back(group.channelCount);
    }
    streams.monoTracks = options.monoTracks.value_or(container.monoTracksByDefault);
    // This can raise UsageError over SOURCE_DATE_EPOCH, even when just a plan is wanted.
    const CreationDate date = FileCreationDate();
    streams.creationTime = date.secondsSinceEpoch;
    streams.reproducible = date.reproducible;
    // Both checks read the finished stream description, so every field they depend on must be set
    // above. An empty answer means no objection. The first is the user's choice to change, hence
    // UsageError; the second depends on the machine, hence HostError.
    const std::string refusal = media::WhyNotWritable(streams);
    if (!refusal.empty()) throw UsageError(refusal);
    const std::string lack = media::FitToMemory(streams, media::AvailableMemory());
    if (!lack.empty()) throw HostError(lack);

    leader::LeaderPlan plan = leader::PlanLeader(
        streams, anchor, options.pixelFormat.value_or(clip::PixelFormatWithBars(raster.sd)),
        raster.matrix, SectionLengths(options, rate));
    // The start may have been worked out backwards from the programme start, so its text is known
    // only after planning.
    plan.streams.timecode = plan.start.Text();
    plan.slate = SlateFromOptions(options, format, plan);
    plan.groups = groups;
    return plan;
}

// "1500 frames of bars, 750 of black".
std::string SectionsText(const leader::LeaderPlan& plan) {
    std::string text;
    for (const leader::PlannedSection& section : plan.sections) {
        // The first count carries the unit and later ones are bare numbers, as in "1500 frames"
        // and then ", 750"; the section's name follows each.
        text +=
            text.empty() ? Counted(section.frames, "frame") : ", " + std::to_string(section.frames);
        text += " of " + std::string(section.kind->name);
    }
    return text;
}

void PrintTimecodes(const leader::LeaderPlan& plan) {
    // The last frame is start + total - 1, and End() is the frame after it. At 25 fps, 2250 frames
    // from 00:00:00:00 run to 00:01:29:24, and the next frame is 00:01:30:00.
    std::printf("  timecode: %s to %s; the next frame is %s\n", plan.start.Text().c_str(),
                (plan.start + (plan.TotalFrames() - 1)).Text().c_str(), plan.End().Text().c_str());
    std::printf("%s", TimelineText(plan).c_str());
}

// Says nothing about sound: the line-up text needs the settings of a clip session, and none has
// been opened when a plan is printed.
void PrintPlan(const leader::LeaderPlan& plan, const std::filesystem::path& file) {
    const media::LeaderStreams& streams = plan.streams;
    std::printf("The leader planned for %s (nothing written):\n", file.c_str());
    std::printf("  video: %dx%d at %s fps; %s\n", static_cast<int>(streams.width),
                static_cast<int>(streams.height), std::string(plan.rate.name).c_str(),
                SectionsText(plan).c_str());
    PrintTimecodes(plan);
}

// One line of one group's sound; a line a group of several.
std::string AudioLines(const leader::LeaderPlan& plan, std::span<clip::ClipSession* const> clips) {
    const media::LeaderStreams& streams = plan.streams;
    const std::string tracks = streams.monoTracks ? ", one mono track each" : "";
    std::array<char, 160> line{};
    // One group fits on a single line; several get a heading and a line each. clips[g] must be the
    // session of plan.groups[g], and there must be at least one group.
    if (plan.groups.size() == 1) {
        std::snprintf(line.data(), line.size(), "  audio: %s; %s at %d Hz, 24-bit PCM%s\n",
                      leader::LineupText(plan.groups.front(), clips.front()->Settings()).c_str(),
                      Counted(streams.channelCount, "channel").c_str(),
                      static_cast<int>(streams.sampleRate), tracks.c_str());
        return line.data();
    }
    std::snprintf(line.data(), line.size(),
                  "  audio: %d channels in %zu groups at %d Hz, 24-bit PCM%s:\n",
                  static_cast<int>(streams.channelCount), plan.groups.size(),
                  static_cast<int>(streams.sampleRate), tracks.c_str());
    std::string text = line.data();
    const std::vector<std::string> spans = leader::GroupChannelSpans(plan.groups);
    for (std::size_t g = 0; g < plan.groups.size(); ++g) {
        std::string head = "    channels " + spans[g];
        // Pads to column 20 but always leaves a space: a head of 16 characters grows to 20, one of
        // 22 to 23.
        head.resize(std::max<std::size_t>(head.size() + 1, 20), ' ');
        text += head + leader::LayoutText(plan.groups[g].channelCount) + "; " +
                leader::LineupText(plan.groups[g], clips[g]->Settings()) + "\n";
    }
    return text;
}

// Takes the final path, not a staged one, and reads the settings of the sessions, which must
// therefore still be open.
void PrintSummary(const leader::LeaderPlan& plan, std::span<clip::ClipSession* const> clips,
                  const std::filesystem::path& file) {
    const media::LeaderStreams& streams = plan.streams;
    const char* colour = streams.colour == media::ColourStandard::kBt709 ? "BT.709" : "BT.601";
    std::printf("Wrote a line-up leader to %s (%s, %s):\n", file.c_str(),
                std::string(media::FormatOf(streams.container).description).c_str(),
                std::string(media::FormatOf(streams.codec).description).c_str());
    // The field order is mentioned for interlaced video only, as it has no meaning for progressive
    // frames.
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
    std::printf("%s", AudioLines(plan, clips).c_str());
    PrintTimecodes(plan);
}

std::string ProgressDetail(int64_t done, int64_t total, double seconds, double rateHz) {
    std::array<char, 96> text{};
    // Speed is the running time of the finished frames over the time spent: 1500 frames at 25 fps
    // are 60 seconds, so 10 seconds of work show 6.0x. Before any time has passed it shows 0.0
    // instead of dividing by zero.
    const double speed = seconds > 0.0 ? static_cast<double>(done) / rateHz / seconds : 0.0;
    std::snprintf(text.data(), text.size(), "%lld of %lld frames, %.1fx real time",
                  static_cast<long long>(done), static_cast<long long>(total), speed);
    return text.data();
}

}  // namespace

// Everything that can be refused from the options is refused while planning, before a session is
// opened or a file staged. Failures leave as exceptions; each return here is a success.
int RunLeader(const LeaderOptions& options) {
    const leader::LeaderPlan plan = PlanFromOptions(options);
    if (options.planOnly) {
        PrintPlan(plan, options.file);
        return kExitSuccess;
    }
    // Each group its own clip, asked of the module as a host asks for a clip.
    std::vector<std::unique_ptr<clip::ClipSession>> sessions;
    // Plain pointers for the calls that take a span. The sessions are held by unique_ptr, so they
    // stay put while the vector grows, and `sessions` must outlive every use of `clips`.
    std::vector<clip::ClipSession*> clips;
    for (const leader::SoundGroup& group : plan.groups) {
        // Each group starts from the same clip options and replaces just the channel count; its
        // tone choices are passed separately.
        clip::ClipRequest request = options;
        request.channelCount = group.channelCount;
        sessions.push_back(std::make_unique<clip::ClipSession>(request, group.choices));
        // A silent group sounds nothing at any frequency.
        if (!group.silent) RequireAudibleTone(sessions.back()->Settings().record);
        clips.push_back(sessions.back().get());
    }

    // A bare file name has an empty parent path, which stands for the current folder.
    const std::filesystem::path folder =
        options.file.has_parent_path() ? options.file.parent_path() : ".";
    media::StagedOutputs outputs(folder, media::StagedOutputs::Staging::kUnnamed,
                                 media::StagedOutputs::MissingFolder::kRefuse);
    const media::StagedFile file = outputs.Stage(options.file.filename().string());
    {
        // The inner scope ends the progress line before the commit and the summary, so their
        // output does not mix.
        ProgressLine progress("Writing the leader");
        media::AboutFile(file.finalPath, "write", [&] {
            leader::WriteLeader(plan, clips, file.descriptor, [&](int64_t done, int64_t total) {
                progress.Update(static_cast<double>(done) / static_cast<double>(total),
                                ProgressDetail(done, total, progress.Elapsed(), plan.rate.Hz()));
            });
        });
    }
    // Reached only when WriteLeader has returned normally: an exception from it skips both the
    // commit and the summary.
    outputs.Commit();
    PrintSummary(plan, clips, file.finalPath);
    return kExitSuccess;
}

}  // namespace barsandtone::app
