/*
 * Walks the plan's sections in order, making each one's content only when its turn comes, and
 * passes every frame's picture and sound to one writer.
 */
#include "Leader/LeaderWriting.h"

#include "Base/Interruption.h"
#include "Leader/Section.h"
#include "Media/LeaderWriter.h"

namespace barsandtone::leader {

void WriteLeader(const LeaderPlan& plan, std::span<clip::ClipSession* const> clips, int descriptor,
                 const ProgressReport& progress) {
    media::LeaderWriter writer(descriptor, plan.streams);
    const int64_t total = plan.TotalFrames();
    for (const PlannedSection& section : plan.sections) {
        // An empty section stays in the plan but is never made.
        if (section.frames == 0) continue;
        const std::unique_ptr<ISection> content = section.kind->make({plan, section, clips});
        for (int64_t frame = section.firstFrame; frame < section.firstFrame + section.frames;
             ++frame) {
            StopIfInterrupted();
            // The difference of two running counts, so each frame's sound starts where the one
            // before ended.
            const int64_t start = SamplesBeforeFrame(frame, plan.rate, plan.streams.sampleRate);
            const auto count = static_cast<uint32_t>(
                SamplesBeforeFrame(frame + 1, plan.rate, plan.streams.sampleRate) - start);
            bool repeats = false;
            // Called once for every frame, repeats included, because sections advance their own
            // state with each call.
            const media::Picture422& picture = content->NextPicture(repeats);
            const std::span<const int32_t> sound = content->Sound(start, count);
            if (repeats) {
                writer.RepeatFrame(sound);
            } else {
                writer.WriteFrame(picture, sound);
            }
            if (progress) progress(frame + 1, total);
        }
    }
    // Reached only when all frames are written; an exception skips it.
    writer.Finish();
}

}  // namespace barsandtone::leader
