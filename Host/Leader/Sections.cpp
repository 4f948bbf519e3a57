#include <vector>

#include "Clip/FramesAhead.h"
#include "Leader/DeliverySections.h"
#include "Leader/LeaderPlan.h"
#include "Leader/Section.h"
#include "Media/RepeatedFrames.h"

namespace barsandtone::leader {
namespace {

// The module's bars and tone: every frame and every frame's span of samples
// asked of the module, as a host asks, the next frames drawn while this one is
// converted and written. Only where a frame's codes differ from the one
// before is the picture changed.
class BarsAndTone final : public ISection {
  public:
    explicit BarsAndTone(const SectionInputs& inputs)
        : mPlan(inputs.plan),
          mFrames(inputs.clips.front()->Importer(), inputs.section.frames,
                  inputs.plan.streams.width, inputs.plan.streams.height, inputs.plan.pixelFormat),
          mInterleaving(inputs.plan.groups) {
        for (clip::ClipSession* const clip : inputs.clips) mSources.push_back(&clip->Source());
    }

    const media::Picture422& NextPicture(bool& repeats) override {
        return mPictures.PictureOf(mFrames.Next(), mPlan.matrix, &repeats);
    }

    std::span<const int32_t> Sound(int64_t start, uint32_t count) override {
        mInterleaving.Interleave(mSources, start, count, mCodes);
        return mCodes;
    }

  private:
    const LeaderPlan& mPlan;
    clip::FramesAhead mFrames;                // of the first group's clip
    std::vector<clip::ClipSource*> mSources;  // one a group
    GroupsInterleaving mInterleaving;
    media::RepeatedFrames mPictures;
    std::vector<int32_t> mCodes;
};

// Black (Y' 64, C' 512) and digital silence.
class BlackAndSilence final : public ISection {
  public:
    explicit BlackAndSilence(const SectionInputs& inputs)
        : mPicture(inputs.plan.streams.width, inputs.plan.streams.height),
          mChannels(static_cast<std::size_t>(inputs.plan.streams.channelCount)) {}

    const media::Picture422& NextPicture(bool& repeats) override {
        repeats = !mFirst;
        mFirst = false;
        return mPicture;
    }

    std::span<const int32_t> Sound(int64_t, uint32_t count) override {
        mCodes.assign(static_cast<std::size_t>(count) * mChannels, 0);
        return mCodes;
    }

  private:
    const media::Picture422 mPicture;
    std::size_t mChannels;
    bool mFirst = true;
    std::vector<int32_t> mCodes;
};

template <class Section>
std::unique_ptr<ISection> Make(const SectionInputs& inputs) {
    return std::make_unique<Section>(inputs);
}

// clang-format off
constexpr SectionKind kSectionKinds[] = {
    //  name    length option      in the help          default black  counts down  class
    {"bars",  "--bars-seconds",  "bars and tone",       60.0,  false, false, Make<BarsAndTone>},
    {"black", "--black-seconds", "black and silence",   30.0,  true,  false, Make<BlackAndSilence>},
    {"slate", "",                "an ident card, silent", 0.0,  false, false, MakeSlate},
    {"countdown", "",            "numerals to 3, the flash and pop at 2", 0.0, false, true, MakeCountdown},
};
// clang-format on

}  // namespace

std::span<const SectionKind> SectionKinds() {
    return kSectionKinds;
}

const SectionKind* SectionKindNamed(std::string_view name) {
    for (const SectionKind& kind : kSectionKinds) {
        if (kind.name == name) return &kind;
    }
    return nullptr;
}

}  // namespace barsandtone::leader
