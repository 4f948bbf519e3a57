#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "Clip/Clip.h"
#include "Clip/ClipSettings.h"
#include "Clip/ClipSource.h"
#include "Leader/DeliverySections.h"
#include "Leader/LeaderPlan.h"
#include "Media/CountdownPicture.h"

namespace barsandtone::leader {
namespace {

constexpr double kPopHz = 1000.0;

// The line-up level of the clip: its steady tone's peak, in dBFS.
double LineupLevelDbfs(const clip::ClipSettings& settings) {
    const double amplitude = settings.record.amplitude;
    return amplitude > 0.0 ? std::max(-300.0, 20.0 * std::log10(amplitude)) : -300.0;
}

// A pop clip: the module's own steady tone at 1 kHz and a group's line-up
// level, a second clip of the group's module as a host would make one.
struct PopClip {
    PopClip(const clip::ClipSession& group, const SoundGroup& layout, float sampleRate)
        : settings(Settings(group, layout, sampleRate)),
          tone(group.Importer(), settings.record),
          source(group.Importer(), tone) {
        clip::RequireClipAsAsked(tone, sampleRate, layout.channelCount);
    }

    static clip::ClipSettings Settings(const clip::ClipSession& group, const SoundGroup& layout,
                                       float sampleRate) {
        clip::DialogChoices choices;
        choices.frequencyHz = kPopHz;
        choices.levelDbfs = LineupLevelDbfs(group.Settings());
        return clip::CreateClipSettings(group.Importer(), sampleRate, layout.channelCount, choices);
    }

    clip::ClipSettings settings;
    clip::Clip tone;
    clip::ClipSource source;
};

// The pop: one frame's span of each group's pop clip from its first sample
// (a sine from zero, so the pop starts without a click); a silent group
// stays silent. Interleaved codes in file order.
std::vector<int32_t> PopCodes(const SectionInputs& inputs, uint32_t count) {
    const auto sampleRate = static_cast<float>(inputs.plan.streams.sampleRate);
    std::vector<std::unique_ptr<PopClip>> clips;
    std::vector<clip::ClipSource*> sources;
    for (std::size_t g = 0; g < inputs.plan.groups.size(); ++g) {
        if (inputs.plan.groups[g].silent) {
            sources.push_back(nullptr);
            continue;
        }
        clips.push_back(
            std::make_unique<PopClip>(*inputs.clips[g], inputs.plan.groups[g], sampleRate));
        sources.push_back(&clips.back()->source);
    }
    std::vector<int32_t> codes;
    GroupsInterleaving(inputs.plan.groups).Interleave(sources, 0, count, codes);
    return codes;
}

// Numerals from the countdown's seconds down to 3 with a sweeping hand; the
// sync frame 2 s before the programme start, a flash and the pop; then black
// and silence to the end.
class Countdown final : public ISection {
  public:
    explicit Countdown(const SectionInputs& inputs)
        : mPlan(inputs.plan),
          mFrame(inputs.section.firstFrame),
          mSync(inputs.plan.syncFrame.value_or(-1)),
          mPopStart(SamplesBeforeFrame(mSync, mPlan.rate, mPlan.streams.sampleRate)),
          mChannels(static_cast<std::size_t>(mPlan.streams.channelCount)),
          mBlack(mPlan.streams.width, mPlan.streams.height) {
        const int64_t popEnd = SamplesBeforeFrame(mSync + 1, mPlan.rate, mPlan.streams.sampleRate);
        mPop = PopCodes(inputs, static_cast<uint32_t>(popEnd - mPopStart));
    }

    const media::Picture422& NextPicture(bool& repeats) override {
        const int64_t frame = mFrame++;
        repeats = false;
        if (frame > mSync) {
            repeats = frame > mSync + 1;
            return mBlack;
        }
        if (frame == mSync) {
            mPicture = media::DrawFlash(mPlan.streams.width, mPlan.streams.height, mPlan.matrix);
            return *mPicture;
        }
        const int64_t base = mPlan.rate.timecodeBase;
        const int64_t numeral = mPlan.SecondsToProgramme(frame);
        const int64_t intoSecond = numeral * base - (mPlan.TotalFrames() - frame);
        mPicture = media::DrawCountdown(numeral, static_cast<double>(intoSecond) / base,
                                        mPlan.streams.width, mPlan.streams.height, mPlan.matrix);
        return *mPicture;
    }

    // Silence, and the pop wherever the span meets the sync frame's.
    std::span<const int32_t> Sound(int64_t start, uint32_t count) override {
        mCodes.assign(static_cast<std::size_t>(count) * mChannels, 0);
        const int64_t popFrames = static_cast<int64_t>(mPop.size() / mChannels);
        const int64_t from = std::max(start, mPopStart);
        const int64_t to = std::min(start + count, mPopStart + popFrames);
        if (from < to) {
            std::copy(mPop.begin() + (from - mPopStart) * static_cast<int64_t>(mChannels),
                      mPop.begin() + (to - mPopStart) * static_cast<int64_t>(mChannels),
                      mCodes.begin() + (from - start) * static_cast<int64_t>(mChannels));
        }
        return mCodes;
    }

  private:
    const LeaderPlan& mPlan;
    int64_t mFrame;
    int64_t mSync;
    int64_t mPopStart;
    std::size_t mChannels;
    const media::Picture422 mBlack;
    std::vector<int32_t> mPop;
    std::optional<media::Picture422> mPicture;
    std::vector<int32_t> mCodes;
};

}  // namespace

std::unique_ptr<ISection> MakeCountdown(const SectionInputs& inputs) {
    return std::make_unique<Countdown>(inputs);
}

}  // namespace barsandtone::leader
