/*
 * Makes the slate section: a card of text fields with a running clock, over silence. The fields
 * are gathered once, when the section is made, from the user's own and those derived from the plan
 * and its clips. After that only the clock can change the card, so NextPicture keeps the last
 * drawing and returns it until the seconds differ.
 */
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "Leader/DeliverySections.h"
#include "Leader/LeaderPlan.h"
#include "Media/LeaderFormats.h"
#include "Media/SlatePicture.h"

namespace barsandtone::leader {
namespace {

// What the leader knows, for below the user's fields.
// One group: its layout and line-up; several: the channels of each.
std::vector<media::SlateField> TechnicalFields(const LeaderPlan& plan,
                                               std::span<clip::ClipSession* const> clips) {
    const media::LeaderStreams& streams = plan.streams;
    const std::string rate = std::to_string(streams.sampleRate) + " Hz";
    std::vector<media::SlateField> fields = {
        {"Picture", std::to_string(streams.width) + "x" + std::to_string(streams.height) + " at " +
                        std::string(plan.rate.name) + " fps"},
        {"Codec", std::string(media::FormatOf(streams.codec).description)},
    };
    if (plan.groups.size() == 1) {
        fields.push_back({"Audio", LayoutText(streams.channelCount) + ", " + rate});
        // The clips run parallel to the groups, so the first clip's settings describe the only
        // group; below, clips[g] goes with plan.groups[g].
        fields.push_back({"Line-up", LineupText(plan.groups.front(), clips.front()->Settings())});
    } else {
        fields.push_back({"Audio", std::to_string(streams.channelCount) + " channels in " +
                                       std::to_string(plan.groups.size()) + " groups, " + rate});
        const std::vector<std::string> spans = GroupChannelSpans(plan.groups);
        for (std::size_t g = 0; g < plan.groups.size(); ++g) {
            fields.push_back(
                {"Channels " + spans[g], LayoutText(plan.groups[g].channelCount) + "; " +
                                             LineupText(plan.groups[g], clips[g]->Settings())});
        }
    }
    // Read from the laid-out plan, so it already reflects any stretching of the last section.
    fields.push_back({"Programme start", plan.End().Text()});
    if (plan.slate.programmeDuration) {
        fields.push_back({"Duration", plan.slate.programmeDuration->Text()});
    }
    return fields;
}

// The slate card; its clock counts the seconds to the programme start, so the
// card is drawn again only when they change. Silence.
class Slate final : public ISection {
  public:
    // Keeps a reference to the plan, which must outlive the section, but copies the user's fields
    // because the technical ones are appended to them.
    explicit Slate(const SectionInputs& inputs)
        : mPlan(inputs.plan),
          mFrame(inputs.section.firstFrame),
          mFields(inputs.plan.slate.fields),
          mChannels(static_cast<std::size_t>(inputs.plan.streams.channelCount)) {
        if (mPlan.slate.technical) {
            for (media::SlateField& field : TechnicalFields(mPlan, inputs.clips)) {
                mFields.push_back(std::move(field));
            }
        }
    }

    const media::Picture422& NextPicture(bool& repeats) override {
        // The frame number advances with each call, so the clock is right only if this is called
        // exactly once a frame, in order.
        const int64_t seconds = mPlan.SecondsToProgramme(mFrame++);
        // With no picture yet the first frame is always drawn. At 25 fps, a slate opening a
        // 2250-frame leader is drawn at frame 0 for 90 s and next at frame 25 for 89 s.
        repeats = mPicture && seconds == mSeconds;
        if (!repeats) {
            mSeconds = seconds;
            mPicture = media::DrawSlate(mFields, "Programme in " + std::to_string(seconds) + " s",
                                        mPlan.streams.width, mPlan.streams.height, mPlan.matrix);
        }
        return *mPicture;
    }

    std::span<const int32_t> Sound(int64_t, uint32_t count) override {
        // One zero for each channel of each sample: 1920 samples in stereo are 3840 codes.
        mCodes.assign(static_cast<std::size_t>(count) * mChannels, 0);
        return mCodes;
    }

  private:
    const LeaderPlan& mPlan;
    int64_t mFrame;
    std::vector<media::SlateField> mFields;
    std::size_t mChannels;
    int64_t mSeconds = -1;
    // Holds the drawing between calls, since NextPicture returns a reference to it.
    std::optional<media::Picture422> mPicture;
    std::vector<int32_t> mCodes;
};

}  // namespace

std::unique_ptr<ISection> MakeSlate(const SectionInputs& inputs) {
    return std::make_unique<Slate>(inputs);
}

}  // namespace barsandtone::leader
